# shellcheck shell=sh
# Sourced by the scripts that change the machine (packages, binfmt_misc).
# as_root COMMAND [ARG...]: runs COMMAND as root, through sudo unless we are root.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    sudo "$@"
  fi
}
