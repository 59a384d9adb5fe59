#pragma once
// The texts of the tray's balloons (window-free).

#include <string>
#include <string_view>

inline constexpr wchar_t kBalloonTitle[] = L"Quelmo";
// The display went off but the workstation could not be locked.
inline constexpr wchar_t kLockFailedBalloonText[] = L"显示器已关闭,但未能锁定计算机。";

// Tells that the hot key the stored text stands for ("ALT+E" for the empty text)
// is taken by another program, and that another can be chosen and saved in the settings.
std::wstring HotKeyTakenBalloonText(std::wstring_view storedHotKey);
