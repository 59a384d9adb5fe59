#include "monitor/AutoRunCommand.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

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
    for (const wchar_t* path : {L"C:\\x\" evil.exe", L"\"", L"C:\\Quelmo.exe\""}) {
        SCOPED_TRACE(testing::Message() << std::wstring(path).size());
        EXPECT_EQ(BuildAutoRunCommand(path), std::nullopt);
    }
}

} // namespace
