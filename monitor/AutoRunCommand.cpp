#include "monitor/AutoRunCommand.h"

namespace {
constexpr std::wstring_view kHideArgument = L"  hide";
} // namespace

std::optional<std::wstring> BuildAutoRunCommand(std::wstring_view programPath)
{
    if (programPath.empty())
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
