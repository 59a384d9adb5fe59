/*
 * Cuts strings by plain scanning: the arguments out of a full command line, as a view into the
 * caller's text, and the application's name out of a module path, as a string of its own.
 */
#include "platform/CommandLine.h"

namespace {

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

} // namespace

std::wstring_view ArgumentsAfterProgramName(std::wstring_view commandLine)
{
    std::size_t i = 0;
    const std::size_t n = commandLine.size();
    if (n > 0 && commandLine[0] == L'"') {
        i = 1;
        while (i < n && commandLine[i] != L'"')
            ++i;
        if (i < n)
            ++i; // the closing quote
    } else {
        while (i < n && !IsBlank(commandLine[i]))
            ++i;
    }
    while (i < n && IsBlank(commandLine[i]))
        ++i;
    // i is at most n, so substr cannot throw, and the view keeps the caller's end.
    return commandLine.substr(i);
}

std::wstring AppNameFromModulePath(std::wstring_view path)
{
    const std::size_t separator = path.find_last_of(L"\\/");
    std::wstring_view name = separator == std::wstring_view::npos ? path : path.substr(separator + 1);
    // Sought in the file name only, so a folder's dot does not count: C:\v1.2\tool gives tool.
    const std::size_t dot = name.rfind(L'.');
    if (dot != std::wstring_view::npos)
        name = name.substr(0, dot);
    return std::wstring(name);
}
