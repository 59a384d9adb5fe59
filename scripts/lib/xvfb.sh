# Sourced by bash scripts that need an X server of their own.
# start_xvfb SCREEN LOG: starts Xvfb on the first free display from :90 with
# the given screen (such as 1024x768x24), exports DISPLAY and sets xvfb_pid;
# returns non-zero, with xvfb_pid empty, when none could start.
start_xvfb() {
  local screen=$1 log=$2 n
  xvfb_pid=
  for n in $(seq 90 189); do
    { [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; } && continue
    Xvfb ":$n" -screen 0 "$screen" -nolisten tcp >"$log" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=:$n
    for _ in $(seq 100); do
      kill -0 "$xvfb_pid" 2>/dev/null || break
      xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
      sleep 0.1
    done
    # Lost the number to someone else, or the server died: try the next one.
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  done
  return 1
}
