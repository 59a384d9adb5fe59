// A DLL the program does not import comes from the system folder and from
// nowhere else, and a DLL or function that is not there is a failed call that
// says why, each time it is asked for.

#include "platform/SystemLibrary.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemLibraryTest, FindsFunctionsOfTheSystemFolderAloneAndSaysWhyNotEachTime)
{
    const struct {
        const char* name;
        const wchar_t* dll;
        const char* function;
        DWORD error;  // ERROR_SUCCESS when found
    } cases[] = {
        {"in the system folder", L"wtsapi32.dll", "WTSRegisterSessionNotification", ERROR_SUCCESS},
        {"no such function", L"wtsapi32.dll", "QuelmoNoSuchFunction", ERROR_PROC_NOT_FOUND},
        {"no such DLL", L"quelmo-no-such.dll", "WTSRegisterSessionNotification", ERROR_MOD_NOT_FOUND},
        // Beside this test program, where a search by name looks first.
        {"only beside the program", L"planted-x64.dll", "DllMain", ERROR_MOD_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSystemLibrary library(c.dll);
        for (int call = 0; call < 2; ++call) {
            ::SetLastError(ERROR_SUCCESS);
            const auto found = library.Find<decltype(::GetTickCount)>(c.function);
            if (c.error == ERROR_SUCCESS) {
                EXPECT_NE(found, nullptr);
            } else {
                EXPECT_EQ(found, nullptr);
                EXPECT_EQ(::GetLastError(), c.error);
            }
        }
    }
}

}  // namespace
