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
    // A value of exactly size bytes into data; false, with data not to be used,
    // when there is none of that size.
    bool GetExact(const wchar_t* section, const wchar_t* entry, void* data, DWORD size) const;
    // Any value whole, whatever its type and size; nullopt when it cannot be read.
    std::optional<ProfileValue> GetValue(const wchar_t* section, const wchar_t* entry) const;
    BOOL WriteInt(const wchar_t* section, const wchar_t* entry, int value) const;
    BOOL WriteString(const wchar_t* section, const wchar_t* entry, const wchar_t* value) const;
    // Bytes as REG_BINARY, on disk before it returns: a record that must outlive a
    // power cut. ERROR_SUCCESS or the error of the call that failed.
    LONG WriteLasting(const wchar_t* section, const wchar_t* entry, const void* data, DWORD size) const;
    void Delete(const wchar_t* section, const wchar_t* entry) const;

private:
    UniqueKey OpenSection(const wchar_t* section) const;

    std::wstring m_registryKey;
    std::wstring m_appName;
};
