/*
 * Wraps two Win32 path calls: one expands %NAME% text into a buffer grown to fit, the other tells
 * files from folders by their attributes.
 */
#include "platform/FileSystem.h"

#include <vector>

std::wstring ExpandEnvironmentText(const std::wstring& text)
{
    // The answer gives the size needed; a few tries settle a changing environment.
    DWORD capacity = static_cast<DWORD>(text.size() + 1);
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::vector<wchar_t> buffer(capacity);
        const DWORD needed = ::ExpandEnvironmentStringsW(text.c_str(), buffer.data(), capacity);
        if (needed == 0)
            return {};
        // needed counts the closing null, hence the 1 taken off; above capacity, it is the next
        // try's size.
        if (needed <= capacity)
            return std::wstring(buffer.data(), needed - 1);
        capacity = needed;
    }
    return {};
}

bool IsExistingFile(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}
