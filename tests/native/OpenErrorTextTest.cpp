/*
 * Pins the wording shown when a hyperlink cannot be opened. Each row of the table is checked
 * twice, as the bare reason and as the whole message, which puts a fixed heading and an empty line
 * in front of that reason. A second test guards the one reason that ends in a blank.
 */
#include "ui/OpenErrorText.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

struct ErrorCase {
    int code;
    const wchar_t* reason;
};

TEST(OpenErrorTextTest, ReasonAndMessageOfEveryCode)
{
    // The codes with a text of their own come first. The rows from 4 on take the fallback, which
    // prints the code in signed decimal: 1, 4 and 25 lie in gaps between known codes, 33 just
    // above the last one, and INT_MIN and INT_MAX are the ends of the range.
    const ErrorCase cases[] = {
        {0, L"The operating system is out\nof memory or resources."},
        {2, L"The specified file was not found."},
        {3, L"The specified path was not found."},
        {5, L"The operating system denied\naccess to the specified file."},
        {8, L"There was not enough memory to complete the operation."},
        {11, L"The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
        {26, L"A sharing violation occurred. "},
        {27, L"The filename association is\nincomplete or invalid."},
        {28, L"The DDE transaction could not\nbe completed because the request timed out."},
        {29, L"The DDE transaction failed."},
        {30, L"The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed."},
        {31, L"There is no application associated\nwith the given filename extension."},
        {32, L"The specified dynamic-link library was not found."},
        {4, L"Unknown Error (4) occurred."},
        {-1, L"Unknown Error (-1) occurred."},
        {1, L"Unknown Error (1) occurred."},
        {25, L"Unknown Error (25) occurred."},
        {33, L"Unknown Error (33) occurred."},
        {42, L"Unknown Error (42) occurred."},
        {INT_MAX, L"Unknown Error (2147483647) occurred."},
        {INT_MIN, L"Unknown Error (-2147483648) occurred."},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(OpenErrorReason(c.code), c.reason);
        EXPECT_EQ(OpenErrorMessage(c.code), std::wstring(L"Unable to open hyperlink:\n\n") + c.reason);
    }
}

TEST(OpenErrorTextTest, SharingViolationKeepsItsTrailingBlank)
{
    const std::wstring message = OpenErrorMessage(26);
    // back() on an empty string is undefined, so the test has to stop here in that case.
    ASSERT_FALSE(message.empty());
    EXPECT_EQ(message.back(), L' ');
    EXPECT_EQ(message, L"Unable to open hyperlink:\n\nA sharing violation occurred. ");
}

} // namespace
