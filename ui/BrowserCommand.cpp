#include "ui/BrowserCommand.h"

#include <utility>

namespace {
constexpr std::wstring_view kQuotedPlaceholder = L"\"%1\"";
constexpr std::wstring_view kPlaceholder = L"%1";
constexpr std::wstring_view kOpenCommandSuffix = L"\\shell\\open\\command";

// Where an unquoted program ends: after the last ".exe", in any case, that a
// blank or the end of the text follows; 0 when there is none.
std::size_t UnquotedProgramEnd(std::wstring_view text)
{
    for (std::size_t end = text.size(); end >= 4; --end) {
        if (end < text.size() && text[end] != L' ' && text[end] != L'\t')
            continue;
        const wchar_t* extension = text.data() + end - 4;
        if (extension[0] == L'.' && (extension[1] | 0x20) == L'e' && (extension[2] | 0x20) == L'x' &&
            (extension[3] | 0x20) == L'e')
            return end;
    }
    return 0;
}

// Of a path at least three characters long.
bool IsFullPath(const wchar_t* path)
{
    return (path[1] == L':' && path[2] == L'\\') || (path[0] == L'\\' && path[1] == L'\\');
}
} // namespace

std::optional<BrowserStart> BuildBrowserStart(std::wstring_view browserCommand, std::wstring_view target)
{
    if (browserCommand.size() >= kRegistryValueChars)
        return std::nullopt;
    std::size_t cut = browserCommand.find(kQuotedPlaceholder);
    if (cut == std::wstring_view::npos)
        cut = browserCommand.find(kPlaceholder);
    std::wstring commandLine(browserCommand.substr(0, cut)); // npos keeps the whole value

    // The program goes in quotes, and closing is where its closing quote is.
    std::size_t closing;
    if (commandLine.c_str()[0] == L'"') {
        closing = commandLine.find(L'"', 1);
    } else {
        closing = UnquotedProgramEnd(commandLine) + 1;
        commandLine.insert(closing - 1, L"\"");
        commandLine.insert(0, L"\"");
    }
    if (closing == std::wstring::npos || closing < 4 || !IsFullPath(commandLine.c_str() + 1))
        return std::nullopt;
    if (commandLine.size() + 1 + target.size() >= kCommandLineChars)
        return std::nullopt;
    commandLine += L' ';
    commandLine += target;
    return BrowserStart{std::move(commandLine), closing - 1};
}

std::optional<std::wstring> BrowserCommandKeyPath(std::wstring_view htmClass)
{
    if (htmClass.empty())
        return std::nullopt;
    const std::size_t length = htmClass.size() + kOpenCommandSuffix.size();
    if (length >= kCommandLineChars)
        return std::nullopt;
    std::wstring path;
    path.reserve(length);
    path += htmClass;
    path += kOpenCommandSuffix;
    return path;
}
