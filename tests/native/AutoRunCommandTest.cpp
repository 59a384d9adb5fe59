/*
 * Pins the exact text BuildAutoRunCommand makes of a program path, and the paths for which it
 * makes none. The path goes between quotes, followed by two blanks and the word hide, and the
 * result is an optional that stays empty when a path is refused. The last test feeds byte records
 * to StartupRecordEnabled and checks which of them let the entry start.
 */
#include "monitor/AutoRunCommand.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(AutoRunCommandTest, QuotedPathAndHide)
{
    EXPECT_EQ(BuildAutoRunCommand(L"C:\\Program Files\\Quelmo\\Quelmo.exe"),
              std::optional<std::wstring>(L"\"C:\\Program Files\\Quelmo\\Quelmo.exe\"  hide"));
    EXPECT_EQ(BuildAutoRunCommand(L"D:\\工具\\Quelmo.exe"),
              std::optional<std::wstring>(L"\"D:\\工具\\Quelmo.exe\"  hide"));
}

TEST(AutoRunCommandTest, LengthIsPathPlusEight)
{
    // The eight are two quotes, two blanks and the four letters of hide, so a path of 252 gives
    // 252 + 8 = 260, exactly kMaxAutoRunCommandChars.
    for (std::size_t n : {1u, 10u, 100u, 251u, 252u}) {
        SCOPED_TRACE(n);
        const std::wstring path(n, L'p');
        const auto command = BuildAutoRunCommand(path);
        ASSERT_TRUE(command.has_value());
        EXPECT_EQ(command->size(), n + 8);
        EXPECT_EQ(*command, L"\"" + path + L"\"  hide");
    }
}

TEST(AutoRunCommandTest, TooLongOrEmptyPathGivesNothing)
{
    EXPECT_EQ(kMaxAutoRunCommandChars, 260u);
    EXPECT_EQ(BuildAutoRunCommand(std::wstring(252, L'p'))->size(), kMaxAutoRunCommandChars);
    for (std::size_t n : {253u, 254u, 260u, 1000u}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(BuildAutoRunCommand(std::wstring(n, L'p')), std::nullopt);
    }
    EXPECT_EQ(BuildAutoRunCommand(L""), std::nullopt);
}

TEST(AutoRunCommandTest, APathWithAQuoteCannotBreakOutOfItsQuotes)
{
    // A quote inside the path would close the opening one early and leave evil.exe outside it, so
    // such a path is refused, not escaped.
    for (const wchar_t* path : {L"C:\\x\" evil.exe", L"\"", L"C:\\Quelmo.exe\""}) {
        SCOPED_TRACE(testing::Message() << std::wstring(path).size());
        EXPECT_EQ(BuildAutoRunCommand(path), std::nullopt);
    }
}

} // namespace

TEST(StartupRecordTest, OnlyTwelveBytesWithAnEvenFirstOneLetTheEntryStart)
{
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool enabled;
    } cases[] = {
        {"enabled, as Task Manager writes it", {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"enabled, with a time", {6, 0, 0, 0, 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0x01}, true},
        {"disabled", {3, 0, 0, 0, 0xd4, 0x0d, 0x43, 0x8d, 0xc8, 0x3b, 0xd9, 0x01}, false},
        {"disabled, another odd first byte", {0x63, 0x60, 0x60, 0x60, 0x62, 0xf9, 0x8c, 0x76, 0xc5, 0x3b, 0xd9, 0x91},
         false},
        {"too short", {2, 0, 0, 0}, false},
        {"too long", std::vector<std::uint8_t>(13, 0), false},
        {"empty", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // For the empty record data() may be null, so the size has to be looked at before the
        // first byte.
        EXPECT_EQ(StartupRecordEnabled(c.bytes.data(), c.bytes.size()), c.enabled);
    }
}
