/*
 * Picks what a link opens by testing whether the shown text has the shape of a mail address.
 */
#include "ui/LinkTarget.h"

#include <algorithm>

namespace {

bool IsBareMailAddress(std::wstring_view text)
{
    // An '@' at either end fails: in "a@" at is 1, and at + 1 equals the size of 2.
    const std::size_t at = text.find(L'@');
    if (at == std::wstring_view::npos || at == 0 || at + 1 >= text.size())
        return false;
    if (text.find(L'@', at + 1) != std::wstring_view::npos)
        return false;
    return std::none_of(text.begin(), text.end(), [](wchar_t c) {
        return c == L':' || c == L'/' || c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' ||
               c == L'\v' || c == L'\f';
    });
}

} // namespace

std::wstring LinkTargetFromText(std::wstring_view text)
{
    if (IsBareMailAddress(text))
        return L"mailto:" + std::wstring(text);
    return std::wstring(text);
}
