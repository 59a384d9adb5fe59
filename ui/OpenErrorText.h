#pragma once
// The texts of the hyperlink's error box (window-free).

#include <string>

// The reason for a failure code of opening a link (ShellExecute and WinExec
// codes 0, 2, 3, 5, 8, 11, 26 to 32); any other code gives
// "Unknown Error (<code>) occurred." with the code as a signed decimal number.
std::wstring OpenErrorReason(int code);

// The whole message of the error box: "Unable to open hyperlink:\n\n" followed
// by OpenErrorReason(code).
std::wstring OpenErrorMessage(int code);
