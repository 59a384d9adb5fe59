#include "QuelmoFixture.h"

#include "platform/Handles.h"
#include "platform/WindowInfo.h"

std::wstring ProfileKeyPath(const std::wstring& section)
{
    std::wstring path = L"Software\\Quelmo\\" + theApp.m_strAppName;
    if (!section.empty())
        path += L"\\" + section;
    return path;
}

void DeleteProfile()
{
    ::RegDeleteTreeW(HKEY_CURRENT_USER, ProfileKeyPath(L"").c_str());
}

void SetRegistryValue(const std::wstring& keyPath, const std::wstring& name, DWORD type, const void* data, DWORD size)
{
    HKEY opened = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr),
              ERROR_SUCCESS);
    const UniqueKey key(opened);
    ASSERT_EQ(::RegSetValueExW(key.get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
}

void SetProfileDword(const std::wstring& name, DWORD value)
{
    SetRegistryValue(ProfileKeyPath(), name, REG_DWORD, &value, sizeof value);
}

void SetProfileText(const std::wstring& name, const std::wstring& text)
{
    SetRegistryValue(ProfileKeyPath(), name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

std::optional<RegistryValue> ReadRegistryValue(const std::wstring& keyPath, const std::wstring& name)
{
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return std::nullopt;
    const UniqueKey key(opened);
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    RegistryValue value{type, std::vector<std::uint8_t>(size)};
    if (::RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, value.data.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    value.data.resize(size);
    return value;
}

bool RegistryKeyExists(const std::wstring& keyPath)
{
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(opened);
    return true;
}

std::vector<std::wstring> RegistryValueNames(const std::wstring& keyPath)
{
    std::vector<std::wstring> names;
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return names;
    const UniqueKey key(opened);
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD length = 256;
        if (::RegEnumValueW(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, length);
    }
    return names;
}

std::wstring WindowText(HWND window)
{
    return WindowTextOf(window);
}

void QuelmoTest::SetUp()
{
    DeleteProfile();
    theApp.SetServices(&services);
    theApp.m_bShowWindow = TRUE;
}

void QuelmoTest::TearDown()
{
    CloseDialog();
    theApp.SetServices(nullptr);
    DeleteProfile();
}

CQuelmoDlg& QuelmoTest::OpenDialog()
{
    dialog = std::make_unique<CQuelmoDlg>();
    theApp.m_pMainWnd = dialog.get();
    EXPECT_TRUE(dialog->Create());
    Pump();
    return *dialog;
}

void QuelmoTest::CloseDialog()
{
    dialog.reset();
    theApp.m_pMainWnd = nullptr;
    Pump();
}

void QuelmoTest::Pump()
{
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (Window() && ::IsDialogMessageW(Window(), &message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

namespace {

void CALLBACK EndStuckLoop(HWND, UINT, UINT_PTR timer, DWORD)
{
    ::KillTimer(nullptr, timer);
    if (theApp.m_pMainWnd)
        theApp.m_pMainWnd->EndDialog(-2);
}

}  // namespace

INT_PTR QuelmoTest::RunModalLoop(UINT timeoutMs)
{
    const UINT_PTR timer = ::SetTimer(nullptr, 0, timeoutMs, &EndStuckLoop);
    const INT_PTR result = dialog->RunModalLoop();
    ::KillTimer(nullptr, timer);
    return result;
}
