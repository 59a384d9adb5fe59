#pragma once
// The run-time text of the tray menu's first item (window-free).

#include <string>
#include <string_view>

// "关闭显示器(更方便的是使用" + the hot-key name + "热键)", where the name is the
// stored text, or "ALT+E" when the stored text is empty; any other stored text
// is shown unchanged.
std::wstring MonitorOffMenuText(std::wstring_view storedHotKey);
