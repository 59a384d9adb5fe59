/*
 * Turns a section and an entry name into one value under HKEY_CURRENT_USER and reads, writes or
 * deletes it. Each operation opens the section's key anew through OpenSection, so the object keeps
 * only the two path parts that SetLocation stores; call that first, or the path is just Software
 * and the section. GetInt and GetString hand the raw bytes to the ProfileData decoders without
 * looking at the stored type. Because opening also creates, even a read leaves the section's key
 * behind.
 */
#include "platform/Profile.h"

#include "platform/ProfileData.h"

#include <cstdint>
#include <utility>
#include <vector>

void CProfile::SetLocation(std::wstring registryKey, std::wstring appName)
{
    m_registryKey = std::move(registryKey);
    m_appName = std::move(appName);
}

UniqueKey CProfile::OpenSection(const wchar_t* section) const
{
    // One call makes every key of the path that is missing.
    std::wstring path = L"Software";
    // A null section counts as empty, and an empty part adds no backslash: L"A", L"B" and a null
    // section give Software\A\B.
    const wchar_t* const names[] = {m_registryKey.c_str(), m_appName.c_str(), section ? section : L""};
    for (const wchar_t* name : names)
        if (*name)
            (path += L'\\') += name;
    UniqueKey key;
    // Both rights are asked for at once, so a key that may only be read fails to open and reads of
    // it give their defaults.
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                          nullptr, put(key), nullptr) != ERROR_SUCCESS)
        return {};
    return key;
}

UINT CProfile::GetInt(const wchar_t* section, const wchar_t* entry, int defaultValue) const
{
    const UniqueKey key = OpenSection(section);
    if (!key)
        return static_cast<UINT>(defaultValue);
    // Four bytes at most: a longer value does not fit and counts as missing.
    std::uint8_t data[4] = {};
    // In: the room in data; out: the bytes stored. An eight-byte value fails here with
    // ERROR_MORE_DATA and gives the default.
    DWORD size = sizeof data;
    if (::RegQueryValueExW(key.get(), entry, nullptr, nullptr, data, &size) != ERROR_SUCCESS)
        return static_cast<UINT>(defaultValue);
    const auto number = DecodeProfileInt(data, size);
    return number ? *number : static_cast<UINT>(defaultValue);
}

bool CProfile::GetExact(const wchar_t* section, const wchar_t* entry, void* data, DWORD size) const
{
    const UniqueKey key = OpenSection(section);
    // A longer value fails the call, while a shorter one succeeds and leaves filled below size,
    // hence the second test.
    DWORD filled = size;
    return key && ::RegQueryValueExW(key.get(), entry, nullptr, nullptr, static_cast<BYTE*>(data), &filled) ==
                      ERROR_SUCCESS && filled == size;
}

std::wstring CProfile::GetString(const wchar_t* section, const wchar_t* entry, const wchar_t* defaultValue) const
{
    // A stored empty string is returned as such; the default is only for a value that could not be
    // read.
    if (const auto value = GetValue(section, entry))
        return DecodeProfileString(value->data.data(), value->data.size());
    return defaultValue ? defaultValue : L"";
}

std::optional<ProfileValue> CProfile::GetValue(const wchar_t* section, const wchar_t* entry) const
{
    const UniqueKey key = OpenSection(section);
    if (!key)
        return std::nullopt;
    DWORD size = 0;
    LONG status = ::RegQueryValueExW(key.get(), entry, nullptr, nullptr, nullptr, &size);
    // The value may grow between asking its size and reading it; a few tries settle that.
    for (int attempt = 0; attempt < 4 && (status == ERROR_SUCCESS || status == ERROR_MORE_DATA); ++attempt) {
        ProfileValue value;
        // The two spare bytes keep the buffer non-empty for a value of size 0, so that data() is a
        // real pointer and the call reads instead of only asking the size.
        value.data.resize(size + sizeof(wchar_t));
        DWORD filled = static_cast<DWORD>(value.data.size());
        status = ::RegQueryValueExW(key.get(), entry, nullptr, &value.type, value.data.data(), &filled);
        if (status == ERROR_SUCCESS) {
            value.data.resize(filled);
            return value;
        }
        // After ERROR_MORE_DATA this is the size needed now, from which the next try makes its
        // buffer.
        size = filled;
    }
    return std::nullopt;
}

BOOL CProfile::WriteInt(const wchar_t* section, const wchar_t* entry, int value) const
{
    const UniqueKey key = OpenSection(section);
    if (!key)
        return FALSE;
    const auto data = static_cast<DWORD>(value);
    return ::RegSetValueExW(key.get(), entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                            sizeof data) == ERROR_SUCCESS;
}

BOOL CProfile::WriteString(const wchar_t* section, const wchar_t* entry, const wchar_t* value) const
{
    const UniqueKey key = OpenSection(section);
    if (!key || !value)
        return FALSE;
    const std::wstring text = value;
    // The size is in bytes and includes the terminating zero: "abc" takes 8.
    const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(key.get(), entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            bytes) == ERROR_SUCCESS;
}

LONG CProfile::WriteLasting(const wchar_t* section, const wchar_t* entry, const void* data, DWORD size) const
{
    const UniqueKey key = OpenSection(section);
    // OpenSection drops its status, so this one code stands for every failure to open.
    if (!key)
        return ERROR_ACCESS_DENIED;
    const LONG status = ::RegSetValueExW(key.get(), entry, 0, REG_BINARY, static_cast<const BYTE*>(data), size);
    // Setting alone leaves the disk write to the system's own later flush. When the flush fails,
    // the new value is already set.
    return status != ERROR_SUCCESS ? status : ::RegFlushKey(key.get());
}

void CProfile::Delete(const wchar_t* section, const wchar_t* entry) const
{
    if (const UniqueKey key = OpenSection(section))
        ::RegDeleteValueW(key.get(), entry);
}
