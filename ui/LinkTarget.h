#pragma once
// What a hyperlink opens, taken from the text it shows (window-free).

#include <string>
#include <string_view>

// The target of a link that shows text: a bare e-mail address (exactly one
// '@' with something before and after it, and no ':', '/' or white space)
// becomes "mailto:" + text; any other text is its own target, unchanged.
std::wstring LinkTargetFromText(std::wstring_view text);
