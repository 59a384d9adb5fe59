#pragma once
// The start-with-Windows entry: a "Quelmo" value under a Run key.

#include <string>

inline constexpr wchar_t kAutoRunValueName[] = L"Quelmo";

// The running executable's full path, never cut short; false, with path
// unchanged, when it cannot be had.
bool GetModulePath(std::wstring& path);

// Removes the entry wherever it was written, silently.
void RemoveAutoRun();
