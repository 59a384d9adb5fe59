/*
 * Both functions size a buffer, let the system fill it and build the string from the count it
 * returns, so the closing zero stays out.
 */
#include "platform/WindowInfo.h"

#include <vector>

std::wstring WindowTextOf(HWND window)
{
    if (!window)
        return {};
    std::vector<wchar_t> buffer(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1);
    const int copied = ::GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size()));
    return std::wstring(buffer.data(), copied > 0 ? static_cast<size_t>(copied) : 0);
}

std::wstring ModuleFilePath(HMODULE module)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        // A path cut short returns the whole buffer size, so only a smaller length proves it
        // complete. The buffer grows from 260 to 520, 1040 and so on.
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        if (buffer.size() >= 32768)  // the longest path Windows has
            return {};
        buffer.resize(buffer.size() * 2);  // cut short: again with room to spare
    }
}
