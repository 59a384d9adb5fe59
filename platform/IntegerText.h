#pragma once
// Decimal integers in text: read the way the format "%d" reads them, and written (window-free).

#include <optional>
#include <string>
#include <string_view>

// Skips leading white space (space, \t, \n, \r, \v, \f), takes an optional '+'
// or '-', then the decimal digits 0-9 up to the first other character.
// nullopt when no digit follows. A number beyond the int range saturates to
// INT_MAX or INT_MIN (so that a later range check rejects it).
std::optional<int> ReadDecimalInt(std::wstring_view text);

// The integer as "%d" writes it: an optional '-' and the decimal digits.
// (std::to_wstring would link the whole printf engine into the program.)
std::wstring DecimalText(int value);
