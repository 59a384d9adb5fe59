#pragma once
// The hyperlink's browser fallback: the registry path of the browser's command
// and the program and command line that open a target with it (window-free).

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

// What starts the browser: a command line that begins with the program's path
// in quotes. The program is named to the system as it is, so nothing is searched for.
struct BrowserStart {
    std::wstring commandLine;
    std::size_t programLength;

    std::wstring Program() const { return commandLine.substr(1, programLength); }
};

// How target is opened with the browser's command value (already expanded).
// The value is cut before the first "\"%1\"" (before its opening quote), else
// before the first "%1", else kept whole. What is kept begins with the program:
// - quoted: up to its closing quote;
// - unquoted: up to the last ".exe" that a blank or the end of the kept text
//   follows, so a blank inside the path ("C:\Program Files\...") never cuts it
//   short; options before the placeholder that name another ".exe" make the
//   path wrong and the start fail rather than run a part of it.
// The program must be a full path ("X:\..." or "\\..."): a bare name would be
// looked for in whatever the current folder is.
// The command line is the program in quotes, the rest of the kept text (its
// trailing blanks too), one blank and the target without quotes.
// nullopt when there is no such program, when the value would not fit the
// value buffer (length >= kRegistryValueChars) or the command line would not
// fit the command buffer (length >= kCommandLineChars).
std::optional<BrowserStart> BuildBrowserStart(std::wstring_view browserCommand, std::wstring_view target);

// The path below HKEY_CLASSES_ROOT of the open command of the ".htm" class:
// htmClass + "\\shell\\open\\command". nullopt when htmClass is empty or the
// path would not fit the command buffer (length >= kCommandLineChars).
std::optional<std::wstring> BrowserCommandKeyPath(std::wstring_view htmClass);
