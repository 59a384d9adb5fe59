/*
 * Turns a stored text into a hot-key name, and a name into its key code by a linear search of the
 * table.
 */
#include "monitor/HotKeyNames.h"

// Moving the first or the last choice stops the build.
static_assert(kHotKeyNames[0] == kDefaultHotKeyName, "the default is the first choice");
static_assert(kHotKeyNames[10] == L"ALT+F5" && kHotKeyChoices[10].virtualKey == 0x74,
              "the table ends with ALT+F5");

unsigned HotKeyNameToVirtualKey(std::wstring name)
{
    for (const HotKeyChoice& choice : kHotKeyChoices) {
        if (name == choice.name)
            return choice.virtualKey;
    }
    return 0;
}

std::wstring EffectiveHotKeyName(std::wstring_view stored)
{
    return std::wstring(stored.empty() ? kDefaultHotKeyName : stored);
}
