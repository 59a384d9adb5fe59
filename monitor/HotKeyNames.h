#pragma once
// The hot-key choices: ALT plus one of eleven keys, named by fixed texts (window-free).

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// One hot-key choice: its name and the virtual-key code of its key.
struct HotKeyChoice {
    std::wstring_view name;
    unsigned virtualKey;
};

// The single table of hot-key choices, in the order in which the settings form
// receives them.
inline constexpr std::array<HotKeyChoice, 11> kHotKeyChoices{{
    {L"ALT+E", 0x45},
    {L"ALT+Z", 0x5A},
    {L"ALT+V", 0x56},
    {L"ALT+N", 0x4E},
    {L"ALT+M", 0x4D},
    {L"ALT+O", 0x4F},
    {L"ALT+F1", 0x70},
    {L"ALT+F2", 0x71},
    {L"ALT+F3", 0x72},
    {L"ALT+F4", 0x73},
    {L"ALT+F5", 0x74},
}};

namespace hotkey_detail {
constexpr std::array<std::wstring_view, kHotKeyChoices.size()> NamesOf(
    const std::array<HotKeyChoice, kHotKeyChoices.size()>& choices)
{
    std::array<std::wstring_view, kHotKeyChoices.size()> names{};
    for (std::size_t i = 0; i < choices.size(); ++i)
        names[i] = choices[i].name;
    return names;
}
} // namespace hotkey_detail

// The eleven hot-key names, in the order of kHotKeyChoices (from which they are taken).
inline constexpr std::array<std::wstring_view, 11> kHotKeyNames = hotkey_detail::NamesOf(kHotKeyChoices);

// The hot key used when no name is stored.
inline constexpr std::wstring_view kDefaultHotKeyName = L"ALT+E";

// The virtual-key code of a hot-key name, compared exactly (no case folding,
// no trimming); 0 for any text that is not one of the eleven names.
unsigned HotKeyNameToVirtualKey(std::wstring name);

// The hot-key name a stored text stands for: "ALT+E" for the empty text,
// otherwise the text unchanged.
std::wstring EffectiveHotKeyName(std::wstring_view stored);
