#include "ui/BrowserCommand.h"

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

bool IsFullPath(std::wstring_view path)
{
    return (path.size() > 2 && path[1] == L':' && path[2] == L'\\') || path.substr(0, 2) == L"\\\\";
}
} // namespace

std::optional<BrowserStart> BuildBrowserStart(std::wstring_view browserCommand, std::wstring_view target)
{
    if (browserCommand.size() >= kRegistryValueChars)
        return std::nullopt;
    std::size_t cut = browserCommand.find(kQuotedPlaceholder);
    if (cut == std::wstring_view::npos)
        cut = browserCommand.find(kPlaceholder);
    const std::wstring_view kept = browserCommand.substr(0, cut); // npos keeps the whole value

    std::wstring_view program;
    std::wstring_view rest;
    if (!kept.empty() && kept[0] == L'"') {
        const std::size_t closing = kept.find(L'"', 1);
        if (closing == std::wstring_view::npos)
            return std::nullopt;
        program = kept.substr(1, closing - 1);
        rest = kept.substr(closing + 1);
    } else {
        const std::size_t end = UnquotedProgramEnd(kept);
        program = kept.substr(0, end);
        rest = kept.substr(end);
    }
    if (!IsFullPath(program))
        return std::nullopt;

    const std::size_t length = program.size() + 2 + rest.size() + 1 + target.size();
    if (length >= kCommandLineChars)
        return std::nullopt;
    BrowserStart start{std::wstring(program), {}};
    std::wstring& commandLine = start.commandLine;
    commandLine.reserve(length);
    commandLine += L'"';
    commandLine += program;
    commandLine += L'"';
    commandLine += rest;
    commandLine += L' ';
    commandLine += target;
    return start;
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
