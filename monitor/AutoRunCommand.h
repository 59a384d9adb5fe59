#pragma once
// The command text of the start-with-Windows entry (window-free).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The longest command text the entry may hold (MAX_PATH), without the terminating zero.
inline constexpr std::size_t kMaxAutoRunCommandChars = 260;

// The command text for a program path: the path in double quotes followed by
// "  hide" (two spaces), N + 8 characters for a path of N. nullopt when the
// path is empty or the text would be longer than kMaxAutoRunCommandChars (a
// path of more than 252 characters): a cut-off command is never written.
// Also nullopt for a path holding a double quote, which would break the quoting.
std::optional<std::wstring> BuildAutoRunCommand(std::wstring_view programPath);

// Whether a Startup apps record lets its Run entry start. Task Manager and
// Settings keep their switch of an entry apart from it, as 12 bytes: the first
// 2 for enabled or 3 for disabled (an odd one is off), then the time of the
// change. Anything else is not a record Windows wrote and does not count as
// enabled; with no record at all, an entry starts.
bool StartupRecordEnabled(const std::uint8_t* data, std::size_t size);
