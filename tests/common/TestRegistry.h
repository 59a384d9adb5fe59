#pragma once
// Reading and writing the registry of the Wine prefix the tests run in, for the
// in-process and the end-to-end tests alike. view: 0, KEY_WOW64_32KEY or
// KEY_WOW64_64KEY, for reaching the machine-wide keys a 32-bit program sees.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct RegistryValue {
    DWORD type;
    std::vector<std::uint8_t> data;
};

// The profile key of an application (named after its executable), with a section
// below it, or none.
std::wstring ProfileKey(const std::wstring& appName, const std::wstring& section = L"Property");

// The bytes a value holds: a REG_DWORD, and text as REG_SZ keeps it (UTF-16LE
// with its closing zero).
std::vector<std::uint8_t> DwordBytes(DWORD value);
std::vector<std::uint8_t> TextBytes(const std::wstring& text);

bool KeyExists(HKEY root, const std::wstring& path, REGSAM view = 0);
// The key with all below it; nothing when it is not there.
void DeleteKeyTree(HKEY root, const std::wstring& path, REGSAM view = 0);
void DeleteValue(HKEY root, const std::wstring& path, const std::wstring& name, REGSAM view = 0);

// Whatever type the value has, with its bytes as stored.
std::optional<RegistryValue> ReadValue(HKEY root, const std::wstring& path, const std::wstring& name,
                                       REGSAM view = 0);
// Only a REG_DWORD of four bytes.
std::optional<DWORD> ReadDword(HKEY root, const std::wstring& path, const std::wstring& name, REGSAM view = 0);
// Only a REG_SZ, without the zeros it ends in; so a REG_DWORD is never mistaken for text.
std::optional<std::wstring> ReadText(HKEY root, const std::wstring& path, const std::wstring& name,
                                     REGSAM view = 0);
// The names of the values under a key.
std::vector<std::wstring> ValueNames(HKEY root, const std::wstring& path, REGSAM view = 0);

// Each creates the key when needed; a failure fails the test (use with ASSERT_NO_FATAL_FAILURE).
void WriteValue(HKEY root, const std::wstring& path, const std::wstring& name, DWORD type, const void* data,
                DWORD size, REGSAM view = 0);
void WriteDword(HKEY root, const std::wstring& path, const std::wstring& name, DWORD value, REGSAM view = 0);
void WriteText(HKEY root, const std::wstring& path, const std::wstring& name, const std::wstring& text,
               REGSAM view = 0);

// Makes the key anew as a volatile one, below which Windows refuses any ordinary
// key (ERROR_CHILD_MUST_BE_VOLATILE). A missing parent is made an ordinary key:
// a volatile one would stay so until the registry is unloaded. A failure fails the test.
void CreateVolatileKey(HKEY root, const std::wstring& path);
