/*
 * Turns a failure code into the error box's text by searching a small fixed table from the top,
 * with a fallback that spells out the number.
 */
#include "ui/OpenErrorText.h"

#include "platform/IntegerText.h"

#include <string_view>

namespace {

struct OpenErrorEntry {
    int code;
    // A view of a string literal, which lives as long as the program, so the table owns no memory
    // and can be constexpr.
    std::wstring_view reason;
};

constexpr OpenErrorEntry kOpenErrors[] = {
    {0, L"The operating system is out\nof memory or resources."},
    {2, L"The specified file was not found."},
    {3, L"The specified path was not found."},
    {5, L"The operating system denied\naccess to the specified file."},
    {8, L"There was not enough memory to complete the operation."},
    {11, L"The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
    {26, L"A sharing violation occurred. "},
    {27, L"The filename association is\nincomplete or invalid."},
    {28, L"The DDE transaction could not\nbe completed because the request timed out."},
    {29, L"The DDE transaction failed."},
    {30, L"The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed."},
    {31, L"There is no application associated\nwith the given filename extension."},
    {32, L"The specified dynamic-link library was not found."},
};

} // namespace

std::wstring OpenErrorReason(int code)
{
    for (const OpenErrorEntry& entry : kOpenErrors) {
        if (entry.code == code)
            return std::wstring(entry.reason);
    }
    // Reached when no entry matches: code 7 gives "Unknown Error (7) occurred.", so the caller
    // gets a text for a code the table lacks.
    return L"Unknown Error (" + DecimalText(code) + L") occurred.";
}

std::wstring OpenErrorMessage(int code)
{
    return L"Unable to open hyperlink:\n\n" + OpenErrorReason(code);
}
