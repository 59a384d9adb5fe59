#include "monitor/AutoRunCommand.h"
#include "monitor/MonitorDelay.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace {

struct DelayCase {
    int seconds;
    int clamped;
    std::uint32_t milliseconds;
};

TEST(MonitorDelayTest, ClampAndMilliseconds)
{
    const DelayCase cases[] = {
        {0, 0, 0},         {1, 1, 1000},      {50, 50, 50000},   {100, 100, 100000},
        {101, 100, 100000}, {-1, 0, 0},       {-5, 0, 0},        {INT_MIN, 0, 0},
        {INT_MAX, 100, 100000},
    };
    for (const DelayCase& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(ClampDelaySeconds(c.seconds), c.clamped);
        EXPECT_EQ(DelayMilliseconds(c.seconds), c.milliseconds);
    }
}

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

} // namespace
