#pragma once
// The settings profile in the current user's registry:
// HKCU\Software\<registry key>\<application name>\<section>, where an empty
// section is the application key itself. Reads fall back to their default.

#include "platform/Handles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A value as stored: its type and its data bytes.
struct ProfileValue {
    DWORD type = REG_NONE;
    std::vector<std::uint8_t> data;
};

class CProfile {
public:
    void SetLocation(std::wstring registryKey, std::wstring appName);

    UINT GetInt(const wchar_t* section, const wchar_t* entry, int defaultValue) const;
    std::wstring GetString(const wchar_t* section, const wchar_t* entry, const wchar_t* defaultValue = L"") const;
    // Any value whole, whatever its type and size; nullopt when it cannot be read.
    std::optional<ProfileValue> GetValue(const wchar_t* section, const wchar_t* entry) const;
    BOOL WriteInt(const wchar_t* section, const wchar_t* entry, int value) const;
    BOOL WriteString(const wchar_t* section, const wchar_t* entry, const wchar_t* value) const;

private:
    UniqueKey OpenSection(const wchar_t* section) const;

    std::wstring m_registryKey;
    std::wstring m_appName;
};
