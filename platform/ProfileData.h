#pragma once
// Decoding the data bytes of registry values the way the profile operations
// read them (window-free).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The number held by an integer value's data: nullopt when there are more than
// four bytes (the value then reads as missing and the caller uses its default);
// otherwise the bytes present as a little-endian number, zero-extended
// (no bytes give 0). data may be null when size is 0.
std::optional<std::uint32_t> DecodeProfileInt(const std::uint8_t* data, std::size_t size);

// A value's data taken as UTF-16LE text, whatever the value's type: each pair
// of bytes is one code unit (a trailing odd byte is ignored), up to the first
// zero unit, or all units when there is none. Never reads past size; data may
// be null when size is 0.
std::wstring DecodeProfileString(const std::uint8_t* data, std::size_t size);

// The registry's value types for text.
inline constexpr std::uint32_t kRegistryText = 1;            // REG_SZ
inline constexpr std::uint32_t kRegistryExpandableText = 2;  // REG_EXPAND_SZ

// A file path stored as text: the text of a value of either text type, or
// nullopt when the value is of another type, empty, or holds more text after a
// zero unit (a path cut short there would name another file). Zeros at the end
// are only terminators.
std::optional<std::wstring> DecodeProfilePath(std::uint32_t type, const std::uint8_t* data, std::size_t size);
