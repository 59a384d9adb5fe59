/*
 * Checks how a registered browser command and a target become a program path and a command line,
 * and which commands are refused. The value is cut at its placeholder, the program path is found
 * in what is left and put in quotes, and a blank and the target are added at the end. Tables of
 * cases go through ExpectStarts, while the tests of the length limits call BuildBrowserStart
 * directly. The last test covers the registry path built from a class name.
 */
#include "ui/BrowserCommand.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// One table row: two inputs and the outcome wanted. Where program is null, commandLine is not
// looked at and may be null too.
struct StartCase {
    const char* name;
    const wchar_t* browserCommand;
    const wchar_t* target;
    const wchar_t* program;  // nullptr: nothing is started
    const wchar_t* commandLine;
};

// A failing ASSERT_TRUE leaves just this helper, so the caller's loop still goes on to the next
// row.
void ExpectStarts(const StartCase& c)
{
    SCOPED_TRACE(c.name);
    const std::optional<BrowserStart> start = BuildBrowserStart(c.browserCommand, c.target);
    // Returning here keeps the null commandLine of such a row out of the string comparison below,
    // which needs a real string.
    if (!c.program) {
        EXPECT_FALSE(start.has_value());
        return;
    }
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(start->Program(), c.program);
    EXPECT_EQ(start->commandLine, c.commandLine);
}

TEST(BrowserCommandTest, TheProgramIsTheWholeRegisteredPath)
{
    // A quoted path ends at its closing quote. An unquoted one runs to the last ".exe", in small
    // letters or capitals, that has a blank, a tab or the end of the cut text after it, which is
    // why my.exe files\browser.exe stays whole. The two blanks before most targets are the one
    // left in front of the placeholder and the one always added.
    const StartCase cases[] = {
        {"quoted path with blanks", L"\"C:\\Program Files\\Browser\\browser.exe\" \"%1\"", L"http://www.example.com/",
         L"C:\\Program Files\\Browser\\browser.exe",
         L"\"C:\\Program Files\\Browser\\browser.exe\"  http://www.example.com/"},
        {"unquoted path with blanks: not cut at the first blank",
         L"C:\\Program Files\\Browser\\browser.exe %1", L"http://x/", L"C:\\Program Files\\Browser\\browser.exe",
         L"\"C:\\Program Files\\Browser\\browser.exe\"  http://x/"},
        {"unquoted path, quoted placeholder", L"C:\\b\\browser.exe \"%1\"", L"mailto:quelmo@example.com",
         L"C:\\b\\browser.exe", L"\"C:\\b\\browser.exe\"  mailto:quelmo@example.com"},
        {"the extension in capitals", L"C:\\Program Files\\B\\BROWSER.EXE -x %1", L"t",
         L"C:\\Program Files\\B\\BROWSER.EXE", L"\"C:\\Program Files\\B\\BROWSER.EXE\" -x  t"},
        {"a folder named like a program before a blank",
         L"C:\\Tools\\my.exe files\\browser.exe %1", L"t", L"C:\\Tools\\my.exe files\\browser.exe",
         L"\"C:\\Tools\\my.exe files\\browser.exe\"  t"},
        {"\".exe\" inside a name is no end", L"C:\\b\\browser.exec\\run.exe %1", L"t",
         L"C:\\b\\browser.exec\\run.exe", L"\"C:\\b\\browser.exec\\run.exe\"  t"},
        {"options naming another program: all up to it, which fails to start",
         L"C:\\b\\browser.exe -with C:\\b\\helper.exe %1", L"t", L"C:\\b\\browser.exe -with C:\\b\\helper.exe",
         L"\"C:\\b\\browser.exe -with C:\\b\\helper.exe\"  t"},
        {"a network path", L"\\\\server\\share\\browser.exe %1", L"t", L"\\\\server\\share\\browser.exe",
         L"\"\\\\server\\share\\browser.exe\"  t"},
        {"a tab ends it too", L"C:\\b\\browser.exe\t%1", L"t", L"C:\\b\\browser.exe", L"\"C:\\b\\browser.exe\"\t t"},
    };
    for (const StartCase& c : cases)
        ExpectStarts(c);
}

TEST(BrowserCommandTest, TheTargetReplacesThePlaceholderUnquoted)
{
    // The cut is made at the first quoted placeholder, and at a bare one just when there is no
    // quoted one. So -profile %1 "%1" -x keeps its bare %1 and loses everything from the quote on.
    // Without a placeholder nothing is cut. The target goes in as it is, so a b would reach the
    // program as two arguments under the usual splitting.
    const StartCase cases[] = {
        {"bare placeholder, options after it are dropped", L"\"C:\\b\\browser.exe\" -nohome %1 -new-window",
         L"http://x/", L"C:\\b\\browser.exe", L"\"C:\\b\\browser.exe\" -nohome  http://x/"},
        {"bare %1 before a quoted one: cut at the quoted one", L"\"C:\\b\\b.exe\" -profile %1 \"%1\" -x", L"t",
         L"C:\\b\\b.exe", L"\"C:\\b\\b.exe\" -profile %1  t"},
        {"only the first quoted placeholder counts", L"\"C:\\b\\b.exe\" \"%1\" \"%1\"", L"t", L"C:\\b\\b.exe",
         L"\"C:\\b\\b.exe\"  t"},
        {"placeholder glued to the program path", L"C:\\b\\browser.exe%1", L"t", L"C:\\b\\browser.exe",
         L"\"C:\\b\\browser.exe\" t"},
        {"no placeholder: the whole value, a blank and the target", L"\"C:\\b\\browser.exe\" -osint", L"http://x/",
         L"C:\\b\\browser.exe", L"\"C:\\b\\browser.exe\" -osint http://x/"},
        {"trailing blanks before the cut are kept", L"C:\\b\\browser.exe   %1", L"t", L"C:\\b\\browser.exe",
         L"\"C:\\b\\browser.exe\"    t"},
        {"%2 is not the placeholder", L"\"C:\\b\\b.exe\" %2", L"t", L"C:\\b\\b.exe", L"\"C:\\b\\b.exe\" %2 t"},
        {"a lone quote before %1: bare form", L"\"C:\\b\\b.exe\" \"%1", L"t", L"C:\\b\\b.exe",
         L"\"C:\\b\\b.exe\" \" t"},
        {"the target is not quoted even with blanks", L"\"C:\\b\\b.exe\" \"%1\"", L"a b", L"C:\\b\\b.exe",
         L"\"C:\\b\\b.exe\"  a b"},
        {"empty target", L"\"C:\\b\\b.exe\"", L"", L"C:\\b\\b.exe", L"\"C:\\b\\b.exe\" "},
    };
    for (const StartCase& c : cases)
        ExpectStarts(c);
}

TEST(BrowserCommandTest, NothingStartsWithoutAFullProgramPath)
{
    // The path must begin with a drive and a backslash or be a network path; otherwise a search or
    // the current folder would decide which program runs. In the placeholder row the cut at the
    // first character leaves no path at all.
    const StartCase cases[] = {
        {"empty value", L"", L"t", nullptr, nullptr},
        {"placeholder at the very start", L"\"%1\" -x", L"t", nullptr, nullptr},
        {"a bare name would be looked for", L"browser.exe \"%1\"", L"t", nullptr, nullptr},
        {"a quoted bare name", L"\"browser.exe\" %1", L"t", nullptr, nullptr},
        {"relative to the current folder", L"b\\browser.exe %1", L"t", nullptr, nullptr},
        {"relative to the drive's current folder", L"C:browser.exe %1", L"t", nullptr, nullptr},
        {"relative to the current drive", L"\\b\\browser.exe %1", L"t", nullptr, nullptr},
        {"a blank before the path", L" C:\\b\\browser.exe %1", L"t", nullptr, nullptr},
        {"unquoted without \".exe\": where it ends is a guess", L"C:\\Program Files\\Browser\\browser %1", L"t",
         nullptr, nullptr},
        {"unquoted, another kind of program", L"C:\\b\\browser.cmd %1", L"t", nullptr, nullptr},
        {"quote never closed", L"\"C:\\Program Files\\b.exe %1", L"t", nullptr, nullptr},
    };
    for (const StartCase& c : cases)
        ExpectStarts(c);
}

TEST(BrowserCommandTest, ValueMustFitTheValueBuffer)
{
    // 259 characters and the terminating zero.
    const std::wstring fits = L"C:\\" + std::wstring(252, L'b') + L".exe";
    // 3 + 253 + 4 = 260 characters, one more than fits beside the zero.
    const std::wstring tooLong = L"C:\\" + std::wstring(253, L'b') + L".exe";
    const auto start = BuildBrowserStart(fits, L"t");
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(start->Program(), fits);
    EXPECT_EQ(start->commandLine, L"\"" + fits + L"\" t");
    EXPECT_FALSE(BuildBrowserStart(tooLong, L"t").has_value());
    // Trailing blanks count towards the length: this value has 8 + 1000 characters. The next one
    // has 13 + 247 = 260, though its cut would leave only 9.
    EXPECT_FALSE(BuildBrowserStart(L"C:\\b.exe" + std::wstring(1000, L' '), L"t").has_value());
    // Even when the cut would make it short, a value that did not fit is refused.
    EXPECT_FALSE(BuildBrowserStart(L"C:\\b.exe \"%1\"" + std::wstring(247, L' '), L"t").has_value());
}

TEST(BrowserCommandTest, CommandLineMustFitTheCommandBuffer)
{
    const std::wstring value = L"C:\\b.exe \"%1\"";     // program "C:\b.exe", then one blank
    // Twelve characters: ten for the quoted path, the blank kept from the value and the blank
    // added before the target. That leaves 507 for the target.
    const std::size_t before = std::wstring_view(L"\"C:\\b.exe\"  ").size();
    // Quoted program, blank, blank, target: 519 characters fit with the zero, 520 do not.
    const auto fits = BuildBrowserStart(value, std::wstring(519 - before, L't'));
    ASSERT_TRUE(fits.has_value());
    EXPECT_EQ(fits->commandLine.size(), 519u);
    EXPECT_FALSE(BuildBrowserStart(value, std::wstring(520 - before, L't')).has_value());
    // A target far over the limit is refused as well, not shortened to fit.
    EXPECT_FALSE(BuildBrowserStart(value, std::wstring(5000, L't')).has_value());

    // The longest value that fits its buffer, kept whole and quoted.
    const std::wstring longValue = L"C:\\" + std::wstring(252, L'b') + L".exe";
    // 259 characters, two added quotes and one blank make 262, and 262 + 257 = 519. The quotes
    // count although the registered value had none.
    EXPECT_EQ(BuildBrowserStart(longValue, std::wstring(257, L't'))->commandLine.size(), 519u);
    EXPECT_FALSE(BuildBrowserStart(longValue, std::wstring(258, L't')).has_value());
}

TEST(BrowserCommandTest, BrowserCommandKeyPath)
{
    EXPECT_EQ(BrowserCommandKeyPath(L"htmlfile"),
              std::optional<std::wstring>(L"htmlfile\\shell\\open\\command"));
    EXPECT_EQ(BrowserCommandKeyPath(L"FirefoxHTML-308046B0AF4A39CB"),
              std::optional<std::wstring>(L"FirefoxHTML-308046B0AF4A39CB\\shell\\open\\command"));
    // An empty class name gives no path, where plain joining would give one that starts with a
    // backslash.
    EXPECT_EQ(BrowserCommandKeyPath(L""), std::nullopt);

    // The suffix has 19 characters, so a class name of 500 just fits and one of 501 gives nothing.
    const std::size_t suffix = std::wstring_view(L"\\shell\\open\\command").size();
    const auto longest = BrowserCommandKeyPath(std::wstring(519 - suffix, L'c'));
    ASSERT_TRUE(longest.has_value());
    EXPECT_EQ(longest->size(), 519u);
    EXPECT_EQ(BrowserCommandKeyPath(std::wstring(520 - suffix, L'c')), std::nullopt);
}

} // namespace
