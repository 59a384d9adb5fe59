#pragma once
// The command text of the start-with-Windows entry (window-free).

#include <cstddef>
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
