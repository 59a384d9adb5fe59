// The profile operations, through the application, against the real registry of the test prefix.

#include "QuelmoFixture.h"

#include <cstring>

namespace {

using ProfileTest = QuelmoTest;

TEST_F(ProfileTest, ReadingCreatesTheKeyPathAndMissingValuesGiveTheDefault)
{
    // SetUp has just deleted the profile. Without this check, the last one could not show that it
    // was the reads that made the key.
    ASSERT_FALSE(KeyExists(HKEY_CURRENT_USER, ProfileKeyPath()));
    EXPECT_EQ(theApp.GetProfileInt(L"Property", L"Lock", 0), 0u);
    EXPECT_EQ(theApp.GetProfileInt(L"Property", L"Spin", 9), 9u);
    EXPECT_EQ(theApp.GetProfileString(L"Property", L"Hot", L""), L"");
    EXPECT_EQ(theApp.GetProfileString(L"Property", L"Hot", L"fallback"), L"fallback");
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, ProfileKeyPath()));
    // The defaults returned above are not stored: the key now exists but holds no values.
    EXPECT_TRUE(ValueNames(HKEY_CURRENT_USER, ProfileKeyPath()).empty());
}

TEST_F(ProfileTest, NumbersAreReadFromAtMostFourBytes)
{
    // Bytes count from the low end and missing upper bytes are zero, so {0x34, 0x12} gives 0x1234.
    // An empty value exists and gives 0, not the default; more than four bytes gives the default
    // 77, whatever the type.
    const struct {
        const char* name;
        DWORD type;
        std::vector<std::uint8_t> data;
        UINT expected;  // default 77
    } cases[] = {
        {"REG_DWORD", REG_DWORD, {0x2A, 0, 0, 0}, 42},
        {"REG_DWORD -5", REG_DWORD, {0xFB, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFBu},
        {"REG_SZ of one character: four bytes", REG_SZ, {'7', 0, 0, 0}, 0x37},
        {"REG_SZ of two characters: too long", REG_SZ, {'1', 0, '2', 0, 0, 0}, 77},
        {"REG_QWORD: too long", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}, 77},
        {"REG_BINARY of two bytes", REG_BINARY, {0x34, 0x12}, 0x1234},
        {"empty REG_BINARY", REG_BINARY, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same value, so nothing is cleared in between. The empty case
        // passes a size of 0, and its data pointer may be null.
        SetProfileValue(L"Spin", c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
        EXPECT_EQ(theApp.GetProfileInt(L"Property", L"Spin", 77), c.expected);
    }
}

TEST_F(ProfileTest, TextIsReadUpToTheFirstZeroWhateverTheType)
{
    // Lays text out as UTF-16 with the low byte first: L"ALT+O" gives 10 bytes, or 12 when
    // terminated. The vector starts zero-filled, so the terminator needs no write of its own.
    const auto bytes = [](const std::wstring& text, bool terminated) {
        std::vector<std::uint8_t> data((text.size() + (terminated ? 1 : 0)) * 2);
        for (size_t i = 0; i < text.size(); ++i) {
            data[2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
            data[2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
        }
        return data;
    };
    // The multi-string is built with an explicit length of 12, since its inner zeros would
    // otherwise end it after ALT+N. In the odd-length case the lone third byte is half a character
    // and is dropped.
    const struct {
        const char* name;
        DWORD type;
        std::vector<std::uint8_t> data;
        std::wstring expected;
    } cases[] = {
        {"REG_SZ", REG_SZ, bytes(L"ALT+F3", true), L"ALT+F3"},
        {"REG_SZ without its zero", REG_SZ, bytes(L"ALT+O", false), L"ALT+O"},
        {"REG_MULTI_SZ: the first string", REG_MULTI_SZ, bytes(std::wstring(L"ALT+N\0ALT+M\0", 12), true), L"ALT+N"},
        {"REG_DWORD 0x00450041", REG_DWORD, {0x41, 0, 0x45, 0}, L"AE"},
        {"REG_BINARY with an odd length", REG_BINARY, {0x41, 0, 0x42}, L"A"},
        {"empty", REG_SZ, {}, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetProfileValue(L"Hot", c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
        EXPECT_EQ(theApp.GetProfileString(L"Property", L"Hot", L"default"), c.expected);
    }
}

TEST_F(ProfileTest, WritesStoreDwordsAndTerminatedTextAndAreSeenAtOnce)
{
    EXPECT_TRUE(theApp.WriteProfileInt(L"Property", L"Spin", -5));
    EXPECT_TRUE(theApp.WriteProfileString(L"Property", L"Hot", L"ALT+F2"));
    const auto spin = ReadValue(HKEY_CURRENT_USER, ProfileKeyPath(), L"Spin");
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->type, static_cast<DWORD>(REG_DWORD));
    // -5 is 0xFFFFFFFB, stored low byte first.
    EXPECT_EQ(spin->data, (std::vector<std::uint8_t>{0xFB, 0xFF, 0xFF, 0xFF}));
    const auto hot = ReadValue(HKEY_CURRENT_USER, ProfileKeyPath(), L"Hot");
    ASSERT_TRUE(hot);
    EXPECT_EQ(hot->type, static_cast<DWORD>(REG_SZ));
    // Six characters and the terminating zero, two bytes each: 7 * 2 = 14.
    EXPECT_EQ(hot->data.size(), 14u);
    EXPECT_EQ(static_cast<int>(theApp.GetProfileInt(L"Property", L"Spin", 0)), -5);
    EXPECT_EQ(theApp.GetProfileString(L"Property", L"Hot"), L"ALT+F2");
}

TEST_F(ProfileTest, AnEmptySectionIsTheApplicationKeyItself)
{
    const std::wstring directory = L"D:\\Tools";
    // Written straight to the registry, not through the application, so the read is checked
    // against a key path that the application did not choose.
    WriteText(HKEY_CURRENT_USER, ProfileKeyPath(L""), L"Directory", directory);
    EXPECT_EQ(theApp.GetProfileString(L"", L"Directory"), directory);
}

TEST_F(ProfileTest, AnotherExecutableNameKeepsItsOwnSettings)
{
    const std::wstring otherKey = L"Software\\Quelmo\\QuelmoTestOther";
    // DeleteProfile covers only the key of theApp's own name, so this test clears the other key
    // itself: first in case an interrupted run left it behind, and again at the end. The checks
    // between are non-fatal, so the last deletion is reached even when one fails.
    DeleteKeyTree(HKEY_CURRENT_USER, otherKey);
    CProfile other;
    other.SetLocation(L"Quelmo", L"QuelmoTestOther");
    EXPECT_TRUE(other.WriteInt(L"Property", L"Lock", 1));
    EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, otherKey + L"\\Property", L"Lock"), std::optional<DWORD>(1));
    // The 1 written under the other name must show neither through the application's call nor
    // through its profile object.
    EXPECT_EQ(theApp.GetProfileInt(L"Property", L"Lock", 0), 0u);
    EXPECT_EQ(theApp.Profile().GetInt(L"Property", L"Lock", 0), 0u);
    DeleteKeyTree(HKEY_CURRENT_USER, otherKey);
}

}  // namespace
