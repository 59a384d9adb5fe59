#pragma once
// The hyperlink's browser fallback: the registry path of the browser's command
// and the command line that opens a target with it (window-free).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Size in characters, terminating zero included, of the buffer that receives
// each registry value (MAX_PATH).
inline constexpr std::size_t kRegistryValueChars = 260;
// Size in characters, terminating zero included, of the buffer in which the
// registry path and the command line are built (twice MAX_PATH).
inline constexpr std::size_t kCommandLineChars = 520;

// The command line that opens target with the browser: the browser's command
// value cut before the first "\"%1\"" (before its opening quote), else before
// the first "%1", else kept whole (the text before the cut keeps its trailing
// blanks), then one blank and the target without quotes. nullopt when the
// value would not fit the value buffer (length >= kRegistryValueChars) or the
// command line would not fit the command buffer (length >= kCommandLineChars).
std::optional<std::wstring> BuildBrowserCommandLine(std::wstring_view browserCommand,
                                                    std::wstring_view target);

// The path below HKEY_CLASSES_ROOT of the open command of the ".htm" class:
// htmClass + "\\shell\\open\\command". nullopt when htmClass is empty or the
// path would not fit the command buffer (length >= kCommandLineChars).
std::optional<std::wstring> BrowserCommandKeyPath(std::wstring_view htmClass);
