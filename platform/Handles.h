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
// What a call allocated for its caller with LocalAlloc, such as PowerGetActiveScheme's GUID.
template <class T>
using UniqueLocal = UniqueHandle<T*, &::LocalFree>;
using UniqueWindow = UniqueHandle<HWND, &::DestroyWindow>;
using UniqueWinEventHook = UniqueHandle<HWINEVENTHOOK, &::UnhookWinEvent>;

// CreateFileW and CreateToolhelp32Snapshot fail with INVALID_HANDLE_VALUE, not
// null: this owner holds nothing then, so a test of it says whether the call worked.
inline UniqueKernelHandle OwnFileHandle(HANDLE handle)
{
    return UniqueKernelHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// For a call that hands back a new handle through a pointer:
//     ::RegOpenKeyExW(root, path, 0, access, put(key));
// The owner lets go of what it held, and takes the new handle once the call's
// whole expression is over. A call that fails and writes nothing leaves it empty.
// Not for a call that still uses the owner's old handle: that one is gone by then.
template <class Unique>
class HandleSlot {
public:
    explicit HandleSlot(Unique& owner) : m_owner(owner) { m_owner.reset(); }
    ~HandleSlot() { m_owner.reset(m_handle); }
    HandleSlot(const HandleSlot&) = delete;
    HandleSlot& operator=(const HandleSlot&) = delete;

    operator typename Unique::pointer*() { return &m_handle; }

private:
    Unique& m_owner;
    typename Unique::pointer m_handle = nullptr;
};

template <class Unique>
HandleSlot<Unique> put(Unique& owner)
{
    return HandleSlot<Unique>(owner);
}

// A window's device context with a font selected into it (none when the font is
// null), given back as it was found when the object goes.
class WindowDC {
public:
    WindowDC(HWND window, HFONT font) : m_window(window), m_dc(::GetDC(window))
    {
        if (m_dc && font)
            m_previousFont = ::SelectObject(m_dc, font);
    }
    ~WindowDC()
    {
        if (!m_dc)
            return;
        if (m_previousFont)
            ::SelectObject(m_dc, m_previousFont);
        ::ReleaseDC(m_window, m_dc);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;

    HDC get() const { return m_dc; }

private:
    HWND m_window;
    HDC m_dc;
    HGDIOBJ m_previousFont = nullptr;
};
