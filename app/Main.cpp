#include "app/QuelmoApp.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    return theApp.Run(instance, ::GetCommandLineW());
}
