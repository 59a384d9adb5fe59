/*
 * Sets the name from EffectiveHotKeyName between two fixed pieces of label.
 */
#include "ui/TrayMenuText.h"

#include "monitor/HotKeyNames.h"

std::wstring MonitorOffMenuText(std::wstring_view storedHotKey)
{
    return L"关闭显示器(更方便的是使用" + EffectiveHotKeyName(storedHotKey) + L"热键)";
}
