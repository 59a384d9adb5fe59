# advanced_settings SOURCE_DIR: NAME SECTION STEM for each advanced setting of
# app/SettingsTable.h (the lines whose last field names a pair of .reg files, a comment after it or not).
advanced_settings() {
  sed -n 's/^inline constexpr Setting k[A-Za-z]*Setting = {L"\([A-Za-z]*\)", L"\([A-Za-z]*\)", SettingType::Number, .*, "\([a-z-]*\)"};\( *\/\/.*\)\{0,1\}$/\2 \1 \3/p' \
    "$1/app/SettingsTable.h"
}
