/*
 * Pins a lenient reader of decimal numbers and the function that writes them. The reader skips
 * leading white space, takes an optional sign and then digits up to the first other character, and
 * gives nothing when there was no digit.
 */
#include "platform/IntegerText.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <utility>

namespace {

struct ReadCase {
    const wchar_t* text;
    std::optional<int> expected;
};

TEST(IntegerTextTest, ReadDecimalInt)
{
    // The sign must stand right before the digits, so "- 3" gives nothing. A number out of range
    // stops at the nearest limit: 2147483648 gives INT_MAX, and no count of digits may wrap it
    // round.
    const ReadCase cases[] = {
        {L"0", 0},
        {L"100", 100},
        {L"101", 101},
        {L"", std::nullopt},
        {L"12abc", 12},
        {L"abc", std::nullopt},
        {L"  7", 7},
        {L" \t\n\r\v\f7", 7},
        {L"-5", -5},
        {L"+3", 3},
        {L"007", 7},
        {L"-0", 0},
        {L"1 2", 1},
        {L"12.5", 12},
        {L"-", std::nullopt},
        {L"+", std::nullopt},
        {L"+-3", std::nullopt},
        {L"- 3", std::nullopt},
        {L"   ", std::nullopt},
        {L"\x3000" L"7", std::nullopt}, // ideographic space is not white space for %d here
        {L"\xFF17", std::nullopt},      // a full-width digit is not a decimal digit
        {L"2147483647", INT_MAX},
        {L"-2147483648", INT_MIN},
        {L"2147483648", INT_MAX},
        {L"-2147483649", INT_MIN},
        {L"99999999999", INT_MAX},
        {L"-99999999999", INT_MIN},
        {L"99999999999999999999999999999999999999", INT_MAX},
        {L"-99999999999999999999999999999999999999x", INT_MIN},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "text [" << c.text << "]");
        EXPECT_EQ(ReadDecimalInt(c.text), c.expected);
    }
}

TEST(IntegerTextTest, ReadsOnlyTheView)
{
    const wchar_t text[] = L"12345";
    // More digits follow in memory, so the reader must go by the view's length and not look for a
    // terminating zero.
    EXPECT_EQ(ReadDecimalInt(std::wstring_view(text, 2)), std::optional<int>(12));
    EXPECT_EQ(ReadDecimalInt(std::wstring_view(text, 0)), std::nullopt);
}

TEST(IntegerTextTest, DecimalTextRoundTrips)
{
    // INT_MIN is here because its positive counterpart doesn't fit an int.
    const std::pair<int, const wchar_t*> cases[] = {
        {0, L"0"}, {7, L"7"}, {100, L"100"}, {-5, L"-5"},
        {INT_MAX, L"2147483647"}, {INT_MIN, L"-2147483648"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(DecimalText(value), text);
        EXPECT_EQ(ReadDecimalInt(DecimalText(value)), value);
    }
}

} // namespace
