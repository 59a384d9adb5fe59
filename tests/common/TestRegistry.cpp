/*
 * Lets tests seed, read back and clear registry state. Reads go through one helper that opens an
 * existing key, whose owner closes it on leaving scope; the typed readers and writers build on one
 * raw routine for each direction. A failed read gives an empty optional or a shorter list, and a
 * failed write is a fatal test failure. Deletions report nothing, so a test that depends on one
 * has to check the result itself.
 */
#include "tests/common/TestRegistry.h"

#include "platform/Handles.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// An empty owner stands for every failure, so callers can't tell a missing key from a refused one.
UniqueKey OpenKey(HKEY root, const std::wstring& path, REGSAM access)
{
    UniqueKey key;
    if (::RegOpenKeyExW(root, path.c_str(), 0, access, put(key)) != ERROR_SUCCESS)
        return UniqueKey();
    return key;
}

}  // namespace

std::wstring ProfileKey(const std::wstring& appName, const std::wstring& section)
{
    std::wstring path = L"Software\\Quelmo\\" + appName;
    // An empty section names the application's own key, with no trailing backslash.
    if (!section.empty())
        path += L"\\" + section;
    return path;
}

// Lowest byte first, as the registry stores it: 0x12345678 gives 78 56 34 12.
std::vector<std::uint8_t> DwordBytes(DWORD value)
{
    return {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF),
            static_cast<std::uint8_t>((value >> 16) & 0xFF), static_cast<std::uint8_t>(value >> 24)};
}

// "A" gives 41 00 00 00, and empty text still gives the two closing bytes.
std::vector<std::uint8_t> TextBytes(const std::wstring& text)
{
    std::vector<std::uint8_t> bytes;
    for (wchar_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((c >> 8) & 0xFF));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

bool KeyExists(HKEY root, const std::wstring& path, REGSAM view)
{
    return static_cast<bool>(OpenKey(root, path, KEY_READ | view));
}

void DeleteKeyTree(HKEY root, const std::wstring& path, REGSAM view)
{
    // Given a path, RegDeleteTreeW removes that key as well; given null, as below, it only empties
    // the key it is handed.
    if (view == 0) {
        ::RegDeleteTreeW(root, path.c_str());
        return;
    }
    // RegDeleteTreeW knows no view: empty the key opened in it, then remove the key there.
    if (const UniqueKey key = OpenKey(root, path, KEY_ALL_ACCESS | view))
        ::RegDeleteTreeW(key.get(), nullptr);
    ::RegDeleteKeyExW(root, path.c_str(), view, 0);
}

void DeleteValue(HKEY root, const std::wstring& path, const std::wstring& name, REGSAM view)
{
    if (const UniqueKey key = OpenKey(root, path, KEY_SET_VALUE | view))
        ::RegDeleteValueW(key.get(), name.c_str());
}

std::optional<RegistryValue> ReadValue(HKEY root, const std::wstring& path, const std::wstring& name, REGSAM view)
{
    const UniqueKey key = OpenKey(root, path, KEY_QUERY_VALUE | view);
    if (!key)
        return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    // Without a buffer the call only reports the size to allocate.
    if (::RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    RegistryValue value{type, std::vector<std::uint8_t>(size)};
    // size goes in as the room available and comes out as the bytes stored. A value that grew
    // since the first call fails here, and one that shrank is trimmed below.
    if (::RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, value.data.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    value.data.resize(size);
    value.type = type;
    return value;
}

std::optional<DWORD> ReadDword(HKEY root, const std::wstring& path, const std::wstring& name, REGSAM view)
{
    const auto value = ReadValue(root, path, name, view);
    // The registry doesn't tie REG_DWORD to four bytes, so the size is checked before the copy.
    if (!value || value->type != REG_DWORD || value->data.size() != sizeof(DWORD))
        return std::nullopt;
    DWORD number = 0;
    std::memcpy(&number, value->data.data(), sizeof number);
    return number;
}

std::optional<std::wstring> ReadText(HKEY root, const std::wstring& path, const std::wstring& name, REGSAM view)
{
    const auto value = ReadValue(root, path, name, view);
    if (!value || value->type != REG_SZ)
        return std::nullopt;
    // Rounds down to whole characters: 7 stored bytes give 3, and the odd byte is dropped.
    std::wstring text(value->data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), value->data.data(), text.size() * sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return text;
}

std::vector<std::wstring> ValueNames(HKEY root, const std::wstring& path, REGSAM view)
{
    std::vector<std::wstring> names;
    const UniqueKey key = OpenKey(root, path, KEY_QUERY_VALUE | view);
    if (!key)
        return names;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        // The call overwrites length with the name's length, so it has to be reset for each name.
        DWORD length = 256;
        if (::RegEnumValueW(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, length);
    }
    return names;
}

void WriteValue(HKEY root, const std::wstring& path, const std::wstring& name, DWORD type, const void* data,
                DWORD size, REGSAM view)
{
    HKEY created = nullptr;
    // A failed ASSERT leaves only this function, so the calling test goes on unless it checks for
    // the failure.
    ASSERT_EQ(::RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &created, nullptr),
              ERROR_SUCCESS);
    const UniqueKey key(created);
    ASSERT_EQ(::RegSetValueExW(key.get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
}

void WriteDword(HKEY root, const std::wstring& path, const std::wstring& name, DWORD value, REGSAM view)
{
    WriteValue(root, path, name, REG_DWORD, &value, sizeof value, view);
}

void WriteText(HKEY root, const std::wstring& path, const std::wstring& name, const std::wstring& text, REGSAM view)
{
    // The size is in bytes and counts the closing zero: "ab" is stored as 6.
    WriteValue(root, path, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)), view);
}

void CreateVolatileKey(HKEY root, const std::wstring& path)
{
    // For "Software\Quelmo\App" the parent is "Software\Quelmo" and the volatile key is "App".
    const size_t split = path.find_last_of(L'\\');
    ASSERT_NE(split, std::wstring::npos) << "no parent in the path";
    UniqueKey parent;
    ASSERT_EQ(::RegCreateKeyExW(root, path.substr(0, split).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_CREATE_SUB_KEY, nullptr, put(parent), nullptr),
              ERROR_SUCCESS);
    UniqueKey key;
    DWORD disposition = 0;
    ASSERT_EQ(::RegCreateKeyExW(parent.get(), path.substr(split + 1).c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                                KEY_READ, nullptr, put(key), &disposition),
              ERROR_SUCCESS);
    // An existing key would merely be opened and keep its own kind, so the key must be deleted
    // before this call.
    ASSERT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY)) << "an ordinary key of that name was there";
}
