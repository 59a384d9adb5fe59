// The release programs' entry point, in place of MinGW's start-up code, whose
// set-up (argv, the environment, stdio modes, signal and math-error handlers,
// thread-local storage) serves nothing these programs use. msvcrt.dll sets
// itself up as it loads, so malloc, free and abort work from the first line.

#include "platform/CommandLine.h"

#include <windows.h>

#include <cstddef>
#include <cstdlib>

extern "C" {

// The start of this program's image, which is its instance handle (ld defines it).
extern IMAGE_DOS_HEADER __ImageBase;

// The global constructors as ld's script lists them: a -1, the constructors,
// a null. The compiler orders them to be run from the last to the first.
extern void (*__CTOR_LIST__[])();

// msvcrt.dll's: where it shows its run-time errors (abort's among them), a
// message box for a GUI program.
void __cdecl __set_app_type(int type);

// The compiler registers every static object's destructor here; msvcrt's exit
// runs them, the last registered first.
int __cdecl atexit(void(__cdecl* function)())
{
    return _onexit(reinterpret_cast<_onexit_t>(function)) ? 0 : -1;
}

// The loader enters with no arguments worth reading, and on i686 with the stack
// aligned to 4 bytes only, where the compiler assumes 16.
#if defined(__i386__)
__attribute__((force_align_arg_pointer))
#endif
[[noreturn]] void ProgramEntry()
{
    constexpr int kGuiApp = 2;
    __set_app_type(kGuiApp);

    std::size_t constructors = 0;
    while (__CTOR_LIST__[constructors + 1])
        ++constructors;
    for (; constructors > 0; --constructors)
        __CTOR_LIST__[constructors]();

    const std::wstring_view arguments = ArgumentsAfterProgramName(::GetCommandLineW());
    // The arguments are the command line's own tail, so they end at its null.
    std::exit(::wWinMain(reinterpret_cast<HINSTANCE>(&__ImageBase), nullptr,
                         const_cast<PWSTR>(arguments.data()), SW_SHOWDEFAULT));
}

}  // extern "C"
