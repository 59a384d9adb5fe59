/*
 * Checks the program's hot key names against a second list, their conversion to key codes, and the
 * name used when none is stored. The menu text is tested here too because it is built around that
 * same name. Converting and choosing a name are separate steps: the choice replaces an empty name,
 * and the conversion answers 0 for a text it doesn't know.
 */
#include "monitor/HotKeyNames.h"
#include "ui/TrayMenuText.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

namespace {

struct NameCase {
    const wchar_t* name;
    unsigned code;
};

// The names and key codes written out again, independently of the program's table.
const NameCase kExpectedNames[] = {
    {L"ALT+E", 0x45}, {L"ALT+Z", 0x5A}, {L"ALT+V", 0x56}, {L"ALT+N", 0x4E},
    {L"ALT+M", 0x4D}, {L"ALT+O", 0x4F}, {L"ALT+F1", 0x70}, {L"ALT+F2", 0x71},
    {L"ALT+F3", 0x72}, {L"ALT+F4", 0x73}, {L"ALT+F5", 0x74},
};

TEST(HotKeyNamesTest, NamesInTheFormsOrder)
{
    // This has to stop the test on a mismatch, since the loop counts by the program's table and
    // would read past the end of a shorter expected list.
    ASSERT_EQ(kHotKeyNames.size(), std::size(kExpectedNames));
    for (std::size_t i = 0; i < kHotKeyNames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kHotKeyNames[i], kExpectedNames[i].name);
    }
}

TEST(HotKeyNamesTest, EveryNameConvertsToItsCode)
{
    for (const NameCase& c : kExpectedNames) {
        SCOPED_TRACE(::testing::Message() << "name [" << c.name << "]");
        EXPECT_EQ(HotKeyNameToVirtualKey(c.name), c.code);
    }
}

TEST(HotKeyNamesTest, NamesAndCodesAreDistinct)
{
    // A set drops duplicates, so equal sizes show that no name and no code occurs twice.
    std::set<std::wstring_view> names(kHotKeyNames.begin(), kHotKeyNames.end());
    std::set<unsigned> codes;
    for (const HotKeyChoice& choice : kHotKeyChoices)
        codes.insert(choice.virtualKey);
    EXPECT_EQ(names.size(), kHotKeyNames.size());
    EXPECT_EQ(codes.size(), kHotKeyChoices.size());
}

TEST(HotKeyNamesTest, OtherTextsConvertToZero)
{
    // Only the exact spelling counts. ALT+F10 begins with the valid ALT+F1, so comparing
    // beginnings would let it through. The last literal is in two parts because E is a hex digit
    // and would be read into the escape.
    const wchar_t* const others[] = {
        L"", L"alt+e", L"Alt+E", L"ALT+e", L"ALT+f1", L"ALT+E ", L" ALT+E", L"ALT+E\t",
        L"ALT+F6", L"ALT+F", L"ALT+", L"E", L"CTRL+E", L"ALT+F10", L"ALT+EE",
        L"ALT\xFF0B" L"E", // full-width plus sign
    };
    for (const wchar_t* text : others) {
        SCOPED_TRACE(::testing::Message() << "name [" << text << "]");
        EXPECT_EQ(HotKeyNameToVirtualKey(text), 0u);
    }
    // The length 6 takes in the zero; a comparison that stopped at it would see a valid ALT+E.
    EXPECT_EQ(HotKeyNameToVirtualKey(std::wstring(L"ALT+E\0", 6)), 0u); // embedded zero
}

TEST(HotKeyNamesTest, DefaultName)
{
    EXPECT_EQ(kDefaultHotKeyName, L"ALT+E");
    // The default must itself have a code, as it stands in for an empty stored name.
    EXPECT_EQ(HotKeyNameToVirtualKey(std::wstring(kDefaultHotKeyName)), 0x45u);
}

TEST(HotKeyNamesTest, EffectiveHotKeyName)
{
    // Only an empty name is replaced. A blank or an unknown name such as whatever comes back
    // unchanged.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"", L"ALT+E"},
        {L"ALT+F3", L"ALT+F3"},
        {L"ALT+E", L"ALT+E"},
        {L" ", L" "},
        {L"alt+z", L"alt+z"},
        {L"whatever", L"whatever"},
    };
    for (const auto& [stored, effective] : cases) {
        SCOPED_TRACE(::testing::Message() << "stored [" << stored << "]");
        EXPECT_EQ(EffectiveHotKeyName(stored), effective);
    }
}

TEST(TrayMenuTextTest, MonitorOffMenuText)
{
    // The menu shows the effective name without checking that it converts, so even alt+q x appears
    // as stored.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"", L"关闭显示器(更方便的是使用ALT+E热键)"},
        {L"ALT+E", L"关闭显示器(更方便的是使用ALT+E热键)"},
        {L"ALT+F3", L"关闭显示器(更方便的是使用ALT+F3热键)"},
        {L"alt+q x", L"关闭显示器(更方便的是使用alt+q x热键)"},
        {L" ", L"关闭显示器(更方便的是使用 热键)"},
    };
    for (const auto& [stored, text] : cases) {
        SCOPED_TRACE(::testing::Message() << "stored [" << stored << "]");
        EXPECT_EQ(MonitorOffMenuText(stored), text);
    }
}

// ALT+E is a literal of its own here, because its A would otherwise be read as one more digit of
// the escape before it.
TEST(TrayMenuTextTest, FixedPiecesAreTheExactCharacters)
{
    // The same text spelled with code points, so a wrong source encoding shows up.
    const std::wstring expected = std::wstring(L"\x5173\x95ED\x663E\x793A\x5668(\x66F4\x65B9\x4FBF\x7684\x662F\x4F7F\x7528") +
                                  L"ALT+E" + L"\x70ED\x952E)";
    EXPECT_EQ(MonitorOffMenuText(L""), expected);
}

} // namespace
