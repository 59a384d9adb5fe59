#pragma once
// Every value the program reads from its profile, named once: its section, its
// type, what a missing one stands for, and when it is read. Each is read at the
// moment it is used, so a stored change counts from then on. The advanced ones
// have no box in the window: the zips carry a .reg file for each of their values,
// named here, which scripts/lib/stage-texts.sh writes from the lines of this table.
// Window-free: the native tests hold the table to its rules.

#include <cstddef>

enum class SettingType { Number, Text };

// When a value is read, as a set.
enum SettingRead : unsigned {
    kReadAtLoad = 1,         // into the form, at start
    kReadAtShow = 2,         // each time the tray shows the window
    kReadAtCommand = 4,      // at each display-off command
    kReadAtLock = 8,         // at each lock of the session
    kReadAtSave = 16,        // at each save
    kReadAtHotKey = 32,      // at each registration of the hot key and each tray menu
};

struct Setting {
    const wchar_t* section;  // empty: directly under the application key
    const wchar_t* name;
    SettingType type;
    int fallback;            // a missing number; a missing text is empty
    unsigned read;           // SettingRead
    const char* regFiles;    // an advanced setting: the stem of its .reg files
    // Each file's suffix and the value it sets, "SUFFIX=VALUE" apart by spaces, 0
    // the last: a setting of more than two values names them; null for "-on.reg"
    // and "-off.reg", setting 1 and 0.
    const char* regValues = nullptr;
};

// One line each: the staging script reads the advanced ones from these lines.
inline constexpr Setting kLockSetting = {L"Property", L"Lock", SettingType::Number, 0, kReadAtLoad | kReadAtCommand, nullptr};
inline constexpr Setting kRunSetting = {L"Property", L"Run", SettingType::Number, 0, kReadAtLoad | kReadAtShow, nullptr};
inline constexpr Setting kSpinSetting = {L"Property", L"Spin", SettingType::Number, 0, kReadAtLoad, nullptr};
inline constexpr Setting kHotSetting = {L"Property", L"Hot", SettingType::Text, 0, kReadAtLoad | kReadAtHotKey, nullptr};
inline constexpr Setting kDirectorySetting = {L"", L"Directory", SettingType::Text, 0, kReadAtSave, nullptr};
inline constexpr Setting kAwakeSetting = {L"Property", L"Awake", SettingType::Number, 0, kReadAtCommand, "keep-awake"};
inline constexpr Setting kOffAtLockSetting = {L"Property", L"OffAtLock", SettingType::Number, 0, kReadAtLock, "off-at-lock"};
inline constexpr Setting kStayOffSetting = {L"Property", L"StayOff", SettingType::Number, 0, kReadAtCommand, "stay-off"};
// 1 every monitor covered, 2 all but the pointer's.
inline constexpr Setting kBlankSetting = {L"Property", L"Blank", SettingType::Number, 0, kReadAtCommand, "blank", "all=1 others=2 off=0"};

inline constexpr const Setting* kSettings[] = {
    &kLockSetting, &kRunSetting, &kSpinSetting, &kHotSetting, &kDirectorySetting, &kAwakeSetting, &kOffAtLockSetting,
    &kStayOffSetting, &kBlankSetting,
};
