#include "app/QuelmoApp.h"

#include <commctrl.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // The test program's own name is the application name, so its profile is its own.
    theApp.InitFromModule(::GetModuleHandleW(nullptr), ::GetCommandLineW());
    theApp.SetRegistryKey(L"Quelmo");
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    return RUN_ALL_TESTS();
}
