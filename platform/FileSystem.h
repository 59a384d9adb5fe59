#pragma once
// Paths as the system sees them.

#include <windows.h>

#include <string>

// The text with its %NAME% references replaced by the environment's values;
// empty when that fails.
std::wstring ExpandEnvironmentText(const std::wstring& text);

// Whether the path names an existing file (not a folder).
bool IsExistingFile(const std::wstring& path);
