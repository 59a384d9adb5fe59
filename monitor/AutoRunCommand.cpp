#include "monitor/AutoRunCommand.h"

namespace {
constexpr std::wstring_view kHideArgument = L"  hide";
} // namespace

std::optional<std::wstring> BuildAutoRunCommand(std::wstring_view programPath)
{
    // A path never holds a quote; one would end the quoting early and let the
    // rest of the text become arguments of the command started at logon.
    if (programPath.empty() || programPath.find(L'"') != std::wstring_view::npos)
        return std::nullopt;
    const std::size_t length = programPath.size() + 2 + kHideArgument.size();
    if (length > kMaxAutoRunCommandChars)
        return std::nullopt;
    std::wstring command;
    command.reserve(length);
    command += L'"';
    command += programPath;
    command += L'"';
    command += kHideArgument;
    return command;
}

bool StartupRecordEnabled(const std::uint8_t* data, std::size_t size)
{
    return size == 12 && (data[0] & 1) == 0;
}
