/*
 * Feeds raw registry bytes to three decoders and compares what they make of them. The number and
 * the string decoder get the bytes without their type, so text can come out as a number and a
 * number as text. The path decoder gets the type as well and refuses whatever is not one whole
 * text. All three take a pointer and a size, and tests with a null pointer, a short size and an
 * exactly sized block hold them to it.
 */
#include "platform/ProfileData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct IntCase {
    const char* name;
    std::vector<std::uint8_t> data;
    // nullopt means that the data is taken as missing, which is not the same as a decoded 0.
    std::optional<std::uint32_t> expected;
};

TEST(ProfileDataTest, DecodeProfileInt)
{
    // Up to 4 bytes are put together lowest first, and the places without a byte are 0: 34 12
    // gives 0x1234, no bytes give 0. A fifth byte makes the value missing instead of being cut
    // off. No sign is extended, so a single 80 stays 0x80.
    const IntCase cases[] = {
        {"REG_DWORD 100", {0x64, 0x00, 0x00, 0x00}, 100u},
        {"exactly 4 bytes, little-endian", {0x78, 0x56, 0x34, 0x12}, 0x12345678u},
        {"4 bytes of -5 read as unsigned", {0xFB, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFBu},
        {"5 bytes read as missing", {1, 0, 0, 0, 0}, std::nullopt},
        {"REG_SZ \"12\" with its zero (6 bytes)", {'1', 0, '2', 0, 0, 0}, std::nullopt},
        {"REG_SZ \"1\" with its zero (4 bytes)", {'1', 0, 0, 0}, 0x31u},
        {"2 bytes zero-extended", {0x34, 0x12}, 0x1234u},
        {"3 bytes zero-extended", {0xFF, 0xFF, 0xFF}, 0x00FFFFFFu},
        {"1 byte", {0x80}, 0x80u},
        {"0 bytes", {}, 0u},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeProfileInt(c.data.data(), c.data.size()), c.expected);
    }
}

TEST(ProfileDataTest, DecodeProfileIntOfNoData)
{
    // data() of an empty vector may or may not be null, so the null pointer needs a test of its
    // own.
    EXPECT_EQ(DecodeProfileInt(nullptr, 0), std::optional<std::uint32_t>(0u));
}

TEST(ProfileDataTest, DecodeProfileIntReadsOnlyTheGivenBytes)
{
    const std::uint8_t data[] = {0x01, 0x02, 0xAA, 0xBB};
    // Size 2 gives 0x0201; with the two bytes behind it the result would be 0xBBAA0201.
    EXPECT_EQ(DecodeProfileInt(data, 2), std::optional<std::uint32_t>(0x0201u));
}

struct StringCase {
    const char* name;
    std::vector<std::uint8_t> data;
    std::wstring expected;
};

TEST(ProfileDataTest, DecodeProfileString)
{
    // Each pair of bytes is one unit, low byte first, up to the first zero unit or the last whole
    // pair. A zero byte alone ends nothing: 00 01 is the unit 0x0100. The number 0x00410042 is
    // stored as 42 00 41 00 and so reads as BA.
    const StringCase cases[] = {
        {"REG_SZ with its terminator", {'A', 0, 'L', 0, 'T', 0, '+', 0, 'E', 0, 0, 0}, L"ALT+E"},
        {"no terminator", {'A', 0, 'L', 0, 'T', 0, '+', 0, 'F', 0, '3', 0}, L"ALT+F3"},
        {"stops at the first zero", {'a', 0, 0, 0, 'b', 0, 0, 0}, L"a"},
        {"REG_DWORD 0x00410042 up to its first zero unit", {0x42, 0x00, 0x41, 0x00}, L"BA"},
        {"REG_DWORD 0x00000041", {0x41, 0x00, 0x00, 0x00}, L"A"},
        {"REG_DWORD 0 is empty", {0, 0, 0, 0}, L""},
        {"odd byte count: trailing byte ignored", {'x', 0, 'y'}, L"x"},
        {"single byte", {'x'}, L""},
        {"no bytes", {}, L""},
        {"Chinese text, little-endian units", {0x73, 0x51, 0xED, 0x95}, L"关闭"},
        {"high byte of a unit counts", {0x00, 0x01, 0x00, 0x00}, std::wstring(1, static_cast<wchar_t>(0x0100))},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeProfileString(c.data.data(), c.data.size()), c.expected);
    }
}

TEST(ProfileDataTest, DecodeProfileStringOfNoData)
{
    EXPECT_EQ(DecodeProfileString(nullptr, 0), L"");
}

TEST(ProfileDataTest, DecodeProfileStringNeverReadsPastSize)
{
    // Exactly-sized heap block: AddressSanitizer reports any read beyond it.
    const std::size_t size = 7;
    // Three whole units, an odd byte and no terminator: a search for a zero unit, or a fourth unit
    // made from the odd byte, would read an eighth byte.
    std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[size]{'a', 0, 'b', 0, 'c', 0, 'd'});
    EXPECT_EQ(DecodeProfileString(data.get(), size), L"abc");
}

} // namespace

namespace {

struct PathCase {
    const char* name;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
    std::optional<std::wstring> expected;
};

// Each char as one UTF-16 unit, as the registry stores text.
std::vector<std::uint8_t> Utf16(std::initializer_list<char> units)
{
    std::vector<std::uint8_t> bytes;
    for (char unit : units) {
        bytes.push_back(static_cast<std::uint8_t>(unit));
        // The high byte is a fixed 0, which serves for ASCII. A 0 in the list becomes a zero unit,
        // and that is how the cases place their terminators.
        bytes.push_back(0);
    }
    return bytes;
}

TEST(ProfileDataTest, DecodeProfilePathTakesOnlyWholeTexts)
{
    // Types 1 and 2 are accepted. Zero units at the end are dropped, but text behind a zero
    // refuses the whole value, so a path cut short does not pass for a full one. Nothing left
    // after the zeros is nullopt too, not an empty path.
    const PathCase cases[] = {
        {"REG_SZ with its zero", 1, Utf16({'C', ':', '\\', 'a', 0}), L"C:\\a"},
        {"REG_SZ without a zero", 1, Utf16({'C', ':', '\\', 'a'}), L"C:\\a"},
        {"REG_SZ with several zeros at the end", 1, Utf16({'C', ':', '\\', 'a', 0, 0, 0}), L"C:\\a"},
        {"REG_EXPAND_SZ, still unexpanded", 2, Utf16({'%', 'X', '%', 0}), L"%X%"},
        {"text after an embedded zero", 1, Utf16({'C', ':', '\\', 'a', 0, 'b', 0}), std::nullopt},
        {"REG_DWORD", 4, {0x41, 0x00, 0x4C, 0x00}, std::nullopt},
        {"REG_BINARY holding text", 3, Utf16({'C', ':', '\\', 'a', 0}), std::nullopt},
        {"REG_MULTI_SZ", 7, Utf16({'C', ':', '\\', 'a', 0, 0}), std::nullopt},
        {"empty REG_SZ", 1, Utf16({0}), std::nullopt},
        {"no data at all", 1, {}, std::nullopt},
        {"odd trailing byte after the zero", 1, {'a', 0, 0, 0, 7}, L"a"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeProfilePath(c.type, c.data.data(), c.data.size()), c.expected);
    }
}

} // namespace
