#pragma once
// Every value the program reads from its profile, named once: its section, its
// type, what a missing one stands for, and (in the comment after it) when it is
// read. Each is read at the moment it is used, so a stored change counts from
// then on. The advanced ones have no box in the window: the zips carry a .reg
// file for each of their values, named here; tools/ListRegFiles.cpp, built
// from this table, lists them for the staging of the zips.
// Window-free: the native tests hold the table to its rules.

#include <cstddef>

enum class SettingType { Number, Text };

struct Setting {
    const wchar_t* section;  // empty: directly under the application key
    const wchar_t* name;
    SettingType type;
    int fallback;            // a missing number; a missing text is empty
    const char* regFiles;    // an advanced setting: the stem of its .reg files
    // Each file's suffix and the value it sets, "SUFFIX=VALUE" apart by spaces, 0
    // the last: a setting of more than two values names them; null for "-on.reg"
    // and "-off.reg", setting 1 and 0.
    const char* regValues = nullptr;
};

inline constexpr Setting kLockSetting = {L"Property", L"Lock", SettingType::Number, 0, nullptr};  // at start, at each display-off command
inline constexpr Setting kRunSetting = {L"Property", L"Run", SettingType::Number, 0, nullptr};  // at start, each time the tray shows the window, at each save
inline constexpr Setting kSpinSetting = {L"Property", L"Spin", SettingType::Number, 0, nullptr};  // at start
inline constexpr Setting kHotSetting = {L"Property", L"Hot", SettingType::Text, 0, nullptr};  // at start, at each hot-key registration and tray menu
inline constexpr Setting kDirectorySetting = {L"", L"Directory", SettingType::Text, 0, nullptr};  // at each save that writes the entry
inline constexpr Setting kAwakeSetting = {L"Property", L"Awake", SettingType::Number, 0, "keep-awake"};  // at each display-off
inline constexpr Setting kOffAtLockSetting = {L"Property", L"OffAtLock", SettingType::Number, 0, "off-at-lock"};  // at each lock
inline constexpr Setting kStayOffSetting = {L"Property", L"StayOff", SettingType::Number, 0, "stay-off"};  // at each display-off
// 1 every monitor covered, 2 all but the pointer's.
inline constexpr Setting kBlankSetting = {L"Property", L"Blank", SettingType::Number, 0, "blank", "all=1 others=2 off=0"};  // at each display-off

inline constexpr const Setting* kSettings[] = {
    &kLockSetting, &kRunSetting, &kSpinSetting, &kHotSetting, &kDirectorySetting, &kAwakeSetting, &kOffAtLockSetting,
    &kStayOffSetting, &kBlankSetting,
};
