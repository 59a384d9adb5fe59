# advanced_settings SOURCE_DIR: NAME SECTION FILE VALUE for each .reg file of each
# advanced setting of app/SettingsTable.h (the lines that name a stem of .reg
# files, a comment after it or not): FILE without ".reg", VALUE the number it
# sets. A stem alone stands for "-on" setting 1 and "-off" setting 0; a stem and
# a list names each file's suffix and value.
advanced_settings() {
  sed -n \
    -e 's/^inline constexpr Setting k[A-Za-z]*Setting = {L"\([A-Za-z]*\)", L"\([A-Za-z]*\)", SettingType::Number, .*, "\([a-z-]*\)"};\( *\/\/.*\)\{0,1\}$/\2 \1 \3 on=1 off=0/p' \
    -e 's/^inline constexpr Setting k[A-Za-z]*Setting = {L"\([A-Za-z]*\)", L"\([A-Za-z]*\)", SettingType::Number, .*, "\([a-z-]*\)", "\([a-z0-9= -]*\)"};\( *\/\/.*\)\{0,1\}$/\2 \1 \3 \4/p' \
    "$1/app/SettingsTable.h" |
    awk '{ for (i = 4; i <= NF; i++) { n = index($i, "="); print $1, $2, $3 "-" substr($i, 1, n - 1), substr($i, n + 1) } }'
}
