#include "ui/BrowserCommand.h"

namespace {
constexpr std::wstring_view kQuotedPlaceholder = L"\"%1\"";
constexpr std::wstring_view kPlaceholder = L"%1";
constexpr std::wstring_view kOpenCommandSuffix = L"\\shell\\open\\command";
} // namespace

std::optional<std::wstring> BuildBrowserCommandLine(std::wstring_view browserCommand,
                                                    std::wstring_view target)
{
    if (browserCommand.size() >= kRegistryValueChars)
        return std::nullopt;
    std::size_t cut = browserCommand.find(kQuotedPlaceholder);
    if (cut == std::wstring_view::npos)
        cut = browserCommand.find(kPlaceholder);
    const std::wstring_view kept = browserCommand.substr(0, cut); // npos keeps the whole value
    const std::size_t length = kept.size() + 1 + target.size();
    if (length >= kCommandLineChars)
        return std::nullopt;
    std::wstring commandLine;
    commandLine.reserve(length);
    commandLine += kept;
    commandLine += L' ';
    commandLine += target;
    return commandLine;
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
