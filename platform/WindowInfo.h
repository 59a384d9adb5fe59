#pragma once
// Texts the system keeps for us, read whole into strings.

#include <windows.h>

#include <string>

// The window's text; empty when it has none or there is no window.
std::wstring WindowTextOf(HWND window);

// The full path of a loaded module's file, however long; empty on failure.
std::wstring ModuleFilePath(HMODULE module);
