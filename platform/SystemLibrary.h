#pragma once
// Where the program's DLLs come from. Windows looks for a DLL that it does not
// know as one of its own (a KnownDLL) in the program's folder first: a file
// dropped beside a portable program, in a download folder say, would run inside
// it. So the DLLs that are not KnownDLLs are never imported: each is loaded by
// its full path in the system folder when first needed, and the search of what
// Windows' own DLLs load by name is kept to that folder.

#include "platform/Handles.h"

class ISystemServices;

// Keeps the search for DLLs loaded by name to the system folder, the first
// thing at start; where Windows cannot (Windows 7 without its update), at least
// out of the current folder. A failure is traced, and the program goes on.
void SearchDllsInSystemFolderOnly(ISystemServices& services);

// An address GetProcAddress found, as the function it is: through the one
// function pointer type that may stand for any.
template <class Function>
Function* AsFunction(FARPROC address)
{
    return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(address));
}

// A function of a DLL every process has loaded (kernel32, user32), looked for
// at run time where an older Windows lacks it; null with ERROR_PROC_NOT_FOUND
// where it does.
template <class Function>
Function* LoadedFunction(const wchar_t* module, const char* name)
{
    const HMODULE loaded = ::GetModuleHandleW(module);
    return AsFunction<Function>(loaded ? ::GetProcAddress(loaded, name) : nullptr);
}

// One DLL of the system folder, loaded on first use and freed with its owner.
class CSystemLibrary {
public:
    explicit CSystemLibrary(const wchar_t* fileName) : m_fileName(fileName) {}

    // The DLL's function, of the type it is declared with; null with the last
    // error set when the DLL or the function is missing. A DLL that could not be
    // loaded is looked for again at the next call.
    template <class Function>
    Function* Find(const char* name)
    {
        return AsFunction<Function>(Address(name));
    }

private:
    FARPROC Address(const char* name);

    const wchar_t* m_fileName;
    UniqueModule m_module;
};
