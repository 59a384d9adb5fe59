/*
 * Runs a table of link texts through LinkTargetFromText and compares each result with the target
 * expected. A text with exactly one @, something on both sides of it and no blank, tab, slash or
 * colon gets mailto: in front; the other texts come back unchanged.
 */
#include "ui/LinkTarget.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TargetCase {
    const wchar_t* text;
    const wchar_t* target;
};

TEST(LinkTargetTest, LinkTargetFromText)
{
    const TargetCase cases[] = {
        {L"http://www.example.com/", L"http://www.example.com/"},
        {L"https://example.com/a@b", L"https://example.com/a@b"},
        {L"www.example.com", L"www.example.com"},
        {L"quelmo@example.com", L"mailto:quelmo@example.com"},
        {L"a@b", L"mailto:a@b"},
        {L"用户@例子.中国", L"mailto:用户@例子.中国"},
        {L"mailto:x@y", L"mailto:x@y"},
        {L"@example.com", L"@example.com"},
        {L"quelmo@", L"quelmo@"},
        {L"@", L"@"},
        {L"a@b@c", L"a@b@c"},
        {L"a b@c", L"a b@c"},
        {L"a@b c", L"a@b c"},
        {L"a@b\t", L"a@b\t"},
        {L"a/b@c", L"a/b@c"},
        {L"user:pw@host", L"user:pw@host"},
        {L"", L""},
        {L"Quelmo", L"Quelmo"},
    };
    for (const TargetCase& c : cases) {
        // The brackets show where the text ends, so that an empty text or a trailing tab can be
        // told in a failure's trace.
        SCOPED_TRACE(::testing::Message() << "text [" << c.text << "]");
        EXPECT_EQ(LinkTargetFromText(c.text), c.target);
    }
}

} // namespace
