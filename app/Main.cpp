#include "app/QuelmoApp.h"
#include "platform/SystemLibrary.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    // Before anything loads a DLL by name: Windows' own DLLs load more of theirs
    // later (the common controls their theme's), which must not come from our folder.
    SearchDllsInSystemFolderOnly(theApp.Services());
    return theApp.Run(instance, ::GetCommandLineW());
}
