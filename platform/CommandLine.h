#pragma once
// Reading the program's own command line and executable path (window-free).

#include <string>
#include <string_view>

// What follows the program's name on a full command line (the form of
// GetCommandLineW): the name is skipped (when it begins with a double quote, up
// to the closing quote, or to the end when there is none; otherwise up to the
// first space or tab), then the spaces and tabs after it. May be empty.
std::wstring_view ArgumentsAfterProgramName(std::wstring_view commandLine);

// The application name: the file name of an executable path without its folder
// (after the last '\' or '/') and without its extension (from the last dot of
// the file name on). "C:\\Tools\\Quelmo.exe" gives "Quelmo".
std::wstring AppNameFromModulePath(std::wstring_view path);
