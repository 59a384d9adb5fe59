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
    UniqueKey current;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ | KEY_WRITE, put(current)) != ERROR_SUCCESS)
        return {};
    const std::wstring path[] = {m_registryKey, m_appName, section ? section : L""};
    for (const std::wstring& name : path) {
        if (name.empty())
            continue;
        // The parent stays open until the child is.
        UniqueKey child;
        if (::RegCreateKeyExW(current.get(), name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_READ | KEY_WRITE, nullptr, put(child), nullptr) != ERROR_SUCCESS)
            return {};
        current = std::move(child);
    }
    return current;
}

UINT CProfile::GetInt(const wchar_t* section, const wchar_t* entry, int defaultValue) const
{
    const UniqueKey key = OpenSection(section);
    if (!key)
        return static_cast<UINT>(defaultValue);
    // Four bytes at most: a longer value does not fit and counts as missing.
    std::uint8_t data[4] = {};
    DWORD size = sizeof data;
    if (::RegQueryValueExW(key.get(), entry, nullptr, nullptr, data, &size) != ERROR_SUCCESS)
        return static_cast<UINT>(defaultValue);
    const auto number = DecodeProfileInt(data, size);
    return number ? *number : static_cast<UINT>(defaultValue);
}

std::wstring CProfile::GetString(const wchar_t* section, const wchar_t* entry, const wchar_t* defaultValue) const
{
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
        value.data.resize(size + sizeof(wchar_t));
        DWORD filled = static_cast<DWORD>(value.data.size());
        status = ::RegQueryValueExW(key.get(), entry, nullptr, &value.type, value.data.data(), &filled);
        if (status == ERROR_SUCCESS) {
            value.data.resize(filled);
            return value;
        }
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
    const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(key.get(), entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            bytes) == ERROR_SUCCESS;
}
