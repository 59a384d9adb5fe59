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
