/*
 * Builds the balloon's warning around the name that EffectiveHotKeyName returns.
 */
#include "ui/TrayBalloonText.h"

#include "monitor/HotKeyNames.h"

std::wstring HotKeyTakenBalloonText(std::wstring_view storedHotKey)
{
    return L"热键" + EffectiveHotKeyName(storedHotKey) + L"已被其他程序占用,无法使用。请在设置中选择其他热键并保存。";
}
