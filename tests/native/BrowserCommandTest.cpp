#include "ui/BrowserCommand.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct CommandCase {
    const char* name;
    const wchar_t* browserCommand;
    const wchar_t* target;
    const wchar_t* commandLine;
};

TEST(BrowserCommandTest, CutAtThePlaceholderAndAppendTheTarget)
{
    const CommandCase cases[] = {
        {"quoted placeholder after a program path and a blank: two blanks",
         L"\"C:\\Program Files\\Browser\\browser.exe\" \"%1\"", L"http://www.example.com/",
         L"\"C:\\Program Files\\Browser\\browser.exe\"  http://www.example.com/"},
        {"unquoted program path, quoted placeholder",
         L"C:\\b\\browser.exe \"%1\"", L"mailto:quelmo@example.com",
         L"C:\\b\\browser.exe  mailto:quelmo@example.com"},
        {"bare placeholder, options after it are dropped",
         L"C:\\b\\browser.exe -nohome %1 -new-window", L"http://x/",
         L"C:\\b\\browser.exe -nohome  http://x/"},
        {"bare %1 before a quoted one: cut at the quoted one",
         L"browser.exe -profile %1 \"%1\" -x", L"http://x/",
         L"browser.exe -profile %1  http://x/"},
        {"only the first quoted placeholder counts",
         L"browser.exe \"%1\" \"%1\"", L"t", L"browser.exe  t"},
        {"placeholder glued to the program path",
         L"browser.exe%1", L"t", L"browser.exe t"},
        {"no placeholder: the whole value, a blank and the target",
         L"\"C:\\b\\browser.exe\" -osint", L"http://x/", L"\"C:\\b\\browser.exe\" -osint http://x/"},
        {"trailing blanks before the cut are kept",
         L"browser.exe   %1", L"t", L"browser.exe    t"},
        {"%2 is not the placeholder", L"browser.exe %2", L"t", L"browser.exe %2 t"},
        {"a lone quote before %1: bare form", L"browser.exe \"%1", L"t", L"browser.exe \" t"},
        {"the target is not quoted even with blanks",
         L"browser.exe \"%1\"", L"a b", L"browser.exe  a b"},
        {"placeholder at the very start", L"\"%1\" -x", L"t", L" t"},
        {"empty value", L"", L"t", L" t"},
        {"empty target", L"browser.exe", L"", L"browser.exe "},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildBrowserCommandLine(c.browserCommand, c.target),
                  std::optional<std::wstring>(c.commandLine));
    }
}

TEST(BrowserCommandTest, BufferSizes)
{
    EXPECT_EQ(kRegistryValueChars, 260u);
    EXPECT_EQ(kCommandLineChars, 520u);
}

TEST(BrowserCommandTest, ValueMustFitTheValueBuffer)
{
    const std::wstring fits(259, L'b');  // 259 characters and the terminating zero
    const std::wstring tooLong(260, L'b');
    EXPECT_EQ(BuildBrowserCommandLine(fits, L"t"), std::optional<std::wstring>(fits + L" t"));
    EXPECT_EQ(BuildBrowserCommandLine(tooLong, L"t"), std::nullopt);
    EXPECT_EQ(BuildBrowserCommandLine(std::wstring(1000, L'b'), L"t"), std::nullopt);
    // Even when the cut would make it short, a value that did not fit is refused.
    EXPECT_EQ(BuildBrowserCommandLine(L"b \"%1\"" + std::wstring(254, L' '), L"t"), std::nullopt);
}

TEST(BrowserCommandTest, CommandLineMustFitTheCommandBuffer)
{
    const std::wstring value = L"browser.exe \"%1\"";   // keeps "browser.exe " (12 characters)
    const std::wstring_view kept = L"browser.exe ";
    // kept + blank + target: 519 characters fit with the zero, 520 do not.
    const std::wstring fitting(519 - kept.size() - 1, L't');
    const std::wstring overflowing(520 - kept.size() - 1, L't');
    const auto fits = BuildBrowserCommandLine(value, fitting);
    ASSERT_TRUE(fits.has_value());
    EXPECT_EQ(fits->size(), 519u);
    EXPECT_EQ(BuildBrowserCommandLine(value, overflowing), std::nullopt);
    EXPECT_EQ(BuildBrowserCommandLine(value, std::wstring(5000, L't')), std::nullopt);

    // The longest value that fits its buffer, kept whole.
    const std::wstring longValue(259, L'b');
    EXPECT_EQ(BuildBrowserCommandLine(longValue, std::wstring(259, L't'))->size(), 519u);
    EXPECT_EQ(BuildBrowserCommandLine(longValue, std::wstring(260, L't')), std::nullopt);
}

TEST(BrowserCommandTest, BrowserCommandKeyPath)
{
    EXPECT_EQ(BrowserCommandKeyPath(L"htmlfile"),
              std::optional<std::wstring>(L"htmlfile\\shell\\open\\command"));
    EXPECT_EQ(BrowserCommandKeyPath(L"FirefoxHTML-308046B0AF4A39CB"),
              std::optional<std::wstring>(L"FirefoxHTML-308046B0AF4A39CB\\shell\\open\\command"));
    EXPECT_EQ(BrowserCommandKeyPath(L""), std::nullopt);

    const std::size_t suffix = std::wstring_view(L"\\shell\\open\\command").size();
    const auto longest = BrowserCommandKeyPath(std::wstring(519 - suffix, L'c'));
    ASSERT_TRUE(longest.has_value());
    EXPECT_EQ(longest->size(), 519u);
    EXPECT_EQ(BrowserCommandKeyPath(std::wstring(520 - suffix, L'c')), std::nullopt);
}

} // namespace
