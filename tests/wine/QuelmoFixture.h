#pragma once
// A fresh profile, the recording seam in place, and the main window made on
// demand, its messages pumped the way its own loop would.

#include "RecordingServices.h"
#include "app/QuelmoApp.h"
#include "app/QuelmoDlg.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct RegistryValue {
    DWORD type;
    std::vector<std::uint8_t> data;
};

// The test program's own profile key, with a section below it (or none).
std::wstring ProfileKeyPath(const std::wstring& section = L"Property");
void DeleteProfile();
void SetRegistryValue(const std::wstring& keyPath, const std::wstring& name, DWORD type, const void* data, DWORD size);
void SetProfileDword(const std::wstring& name, DWORD value);
void SetProfileText(const std::wstring& name, const std::wstring& text);
std::optional<RegistryValue> ReadRegistryValue(const std::wstring& keyPath, const std::wstring& name);
bool RegistryKeyExists(const std::wstring& keyPath);
// The names of the values under a key.
std::vector<std::wstring> RegistryValueNames(const std::wstring& keyPath);

std::wstring WindowText(HWND window);

class QuelmoTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The main window, created and initialised, its first messages handled.
    CQuelmoDlg& OpenDialog();
    void CloseDialog();
    // Handles every queued message, paints included.
    void Pump();
    // Runs the window's own modal loop; ends it with -2 after timeoutMs if nothing else does.
    INT_PTR RunModalLoop(UINT timeoutMs = 5000);
    HWND Window() const { return dialog ? dialog->GetSafeHwnd() : nullptr; }
    HWND Item(int id) const { return ::GetDlgItem(Window(), id); }
    void Command(int id) { ::SendMessageW(Window(), WM_COMMAND, static_cast<WPARAM>(id), 0); }

    RecordingServices services;
    std::unique_ptr<CQuelmoDlg> dialog;
};
