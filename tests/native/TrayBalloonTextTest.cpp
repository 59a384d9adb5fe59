/*
 * Checks the balloon that reports a hot key held by another program: the stored key is put into
 * the sentence, an empty one is named as ALT+E, and the title is fixed.
 */
#include "ui/TrayBalloonText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(TrayBalloonTextTest, NamesTheKeyThatWasTaken)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"", L"热键ALT+E已被其他程序占用,无法使用。请在设置中选择其他热键并保存。"},
        {L"ALT+F5", L"热键ALT+F5已被其他程序占用,无法使用。请在设置中选择其他热键并保存。"},
    };
    for (const auto& [stored, text] : cases)
        EXPECT_EQ(HotKeyTakenBalloonText(stored), text);
    EXPECT_STREQ(kBalloonTitle, L"Quelmo");
}

} // namespace
