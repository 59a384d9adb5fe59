#pragma once
// Owning wrappers for the Win32 handles the program creates.

#include <windows.h>

#include <memory>
#include <type_traits>

template <class Handle, auto Release>
struct HandleReleaser {
    void operator()(Handle handle) const noexcept
    {
        if (handle)
            Release(handle);
    }
};

template <class Handle, auto Release>
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<Handle>, HandleReleaser<Handle, Release>>;

using UniqueKey = UniqueHandle<HKEY, &::RegCloseKey>;
using UniqueMenu = UniqueHandle<HMENU, &::DestroyMenu>;
using UniqueFont = UniqueHandle<HFONT, &::DeleteObject>;
// Icons and cursors made by CopyIcon or CreateIcon*; never the shared ones LoadIcon and LoadCursor give.
using UniqueIcon = UniqueHandle<HICON, &::DestroyIcon>;
using UniqueModule = UniqueHandle<HMODULE, &::FreeLibrary>;
using UniqueKernelHandle = UniqueHandle<HANDLE, &::CloseHandle>;
