/*
 * Builds numbers and text from single bytes by shifting, so neither the alignment of data nor the
 * machine's byte order matters. DecodeProfilePath adds its checks on top of DecodeProfileString.
 */
#include "platform/ProfileData.h"

std::optional<std::uint32_t> DecodeProfileInt(const std::uint8_t* data, std::size_t size)
{
    if (size > 4)
        return std::nullopt;
    std::uint32_t number = 0;
    // Bytes 0x34, 0x12 give 0x34 | 0x12 << 8 = 0x1234.
    for (std::size_t i = 0; i < size; ++i)
        number |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    return number;
}

std::wstring DecodeProfileString(const std::uint8_t* data, std::size_t size)
{
    std::wstring text;
    const std::size_t units = size / 2;
    text.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        const unsigned unit = static_cast<unsigned>(data[2 * i]) |
                              (static_cast<unsigned>(data[2 * i + 1]) << 8);
        if (unit == 0)
            break;
        text.push_back(static_cast<wchar_t>(unit));
    }
    return text;
}

std::optional<std::wstring> DecodeProfilePath(std::uint32_t type, const std::uint8_t* data, std::size_t size)
{
    if (type != kRegistryText && type != kRegistryExpandableText)
        return std::nullopt;
    std::wstring text = DecodeProfileString(data, size);
    if (text.empty())
        return std::nullopt;
    // text.size() is the index of the zero that ended the text, so the scan starts after it: a, 0,
    // b fails at unit 2.
    for (std::size_t i = text.size() + 1; i < size / 2; ++i) {
        if (data[2 * i] != 0 || data[2 * i + 1] != 0)
            return std::nullopt;
    }
    return text;
}
