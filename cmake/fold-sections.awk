# Writes ld's default PE script with some output sections folded into others:
# every section is padded to the file alignment (512 bytes) in the program, so
# each small one costs up to that much.
#   awk -v folds='.data=.idata .xdata=.rdata' -f fold-sections.awk VERBOSE VERBOSE
# VERBOSE is the output of `ld --verbose`, given twice. The first pass gathers
# the body of every folded statement; the second prints the script without those
# statements and appends each body, in the order given, to its target's,
# followed by a catch-all for the rest of its input sections (NAME$*), which ld
# would otherwise have placed at the end of the folded section as orphans.
# In .rdata they go ahead of the pseudo-relocation list, which must stay last:
# the symbols that follow .rdata find that list from its end.
function statement(line,   name) {
  if (line !~ /^  \.[A-Za-z_]+ +BLOCK\(__section_alignment__\)/) return ""
  name = substr(line, 3); sub(/ .*/, "", name); return name
}
BEGIN {
  n = split(folds, pair, " ")
  for (i = 1; i <= n; i++) { split(pair[i], kv, "="); folded[i] = kv[1]; into[kv[1]] = kv[2] }
}
# The script is the part of the output between two lines of "=".
/^==========+$/ { inside = !inside; next }
!inside { next }
FNR == NR {
  if ((s = statement($0)) != "") { cur = s; next }
  if (cur == "" || $0 == "  {") next
  if ($0 == "  }") { cur = ""; next }
  if (cur in into) body[cur] = body[cur] $0 "\n"
  next
}
function fold(target,   i, name) {
  for (i = 1; i <= n; i++) {
    name = folded[i]
    if (into[name] != target) continue
    if (!(name in body)) { print "fold-sections: ld's script has no " name > "/dev/stderr"; exit 1 }
    printf "    /* Formerly %s. */\n%s    KEEP (*(SORT(%s$*)))\n", name, body[name], name
    done[name] = 1
  }
}
{
  if ((s = statement($0)) != "") { cur = s; skip = (s in into) }
  if (!skip && cur != "" && !(cur in filled) &&
      ($0 == "  }" || cur == ".rdata" && $0 ~ /^    \. = ALIGN\(4\);$/)) {
    fold(cur); filled[cur] = 1
  }
  if (!skip) print
  if (cur != "" && $0 == "  }") { cur = ""; skip = 0 }
}
END {
  for (i = 1; i <= n; i++)
    if (!(folded[i] in done)) {
      print "fold-sections: no section " into[folded[i]] " to fold " folded[i] " into" > "/dev/stderr"; exit 1
    }
}
