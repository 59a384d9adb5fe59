// Registering the stored hot key: at start, after each Save, and releasing it
// when the window goes.

#include "QuelmoFixture.h"
#include "res/resource.h"

namespace {

using HotKeyRegistrationTest = QuelmoTest;

// Recorded calls show a window as its handle in decimal, so expected strings must be built while
// the handle is known.
std::wstring Handle(HWND window)
{
    return std::to_wstring(reinterpret_cast<UINT_PTR>(window));
}

// The trailing 0 is the hot key id, the same id that Register expects.
std::wstring Unregister(HWND window)
{
    return L"UnregisterHotKey " + Handle(window) + L" 0";
}

// After the handle come id 0, modifier 1 (MOD_ALT) and the virtual key, so ALT+F2 ends in "0 1
// 113".
std::wstring Register(HWND window, unsigned virtualKey)
{
    return L"RegisterHotKey " + Handle(window) + L" 0 1 " + std::to_wstring(virtualKey);
}

// The hot-key calls among all recorded ones, in order.
std::vector<std::wstring> HotKeyCalls(const RecordingServices& services)
{
    return services.CallsStartingWith({L"RegisterHotKey ", L"UnregisterHotKey "});
}

// CB_SELECTSTRING matches by prefix, ignoring case, and -1 starts the search at the top of the
// list. A failed ASSERT_NE leaves only this helper; the calling test carries on.
void ChooseHotKey(HWND list, const wchar_t* name)
{
    ASSERT_NE(::SendMessageW(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name)), CB_ERR);
}

TEST_F(HotKeyRegistrationTest, StartRegistersTheStoredNameAfterTheTrayIconAndReportsNothing)
{
    const struct {
        const char* name;
        // nullopt leaves the value unwritten, while an empty string is really stored; both rows
        // expect key 69, the letter E.
        std::optional<std::wstring> stored;
        // Names match exactly: "alt+e" and "ALT+E " both give key 0, and registration is still
        // attempted with it.
        unsigned virtualKey;
        BOOL granted;
    } cases[] = {
        {"nothing stored", std::nullopt, 69, TRUE},
        {"empty text stored", L"", 69, TRUE},
        {"ALT+F2", L"ALT+F2", 113, TRUE},
        {"ALT+V", L"ALT+V", 86, TRUE},
        {"lower case", L"alt+e", 0, TRUE},
        {"trailing blank", L"ALT+E ", 0, TRUE},
        {"unknown name", L"Ctrl+Q", 0, TRUE},
        {"refused by the system", L"ALT+F4", 115, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteProfile();
        if (c.stored)
            SetProfileText(L"Hot", *c.stored);
        services.calls.clear();
        // Must be set before OpenDialog, because registration happens while the dialog opens.
        services.registerHotKeyResult = c.granted;
        OpenDialog();

        const std::vector<std::wstring> expected = {L"NotifyIcon add", Unregister(Window()),
                                                    Register(Window(), c.virtualKey)};
        // Compares every recorded call, so an extra call or a changed order fails too. The release
        // comes first even though this window has registered nothing yet.
        EXPECT_EQ(services.calls, expected);
        EXPECT_TRUE(services.messageBoxes.empty());
        EXPECT_TRUE(::IsWindowVisible(Window())) << "a failed registration changes nothing else";
        CloseDialog();
    }
}

TEST_F(HotKeyRegistrationTest, EachSaveReleasesAndRegistersTheStoredChoice)
{
    const struct {
        const char* name;
        std::vector<const wchar_t*> savedChoices;
        // Runs parallel to savedChoices: entry i is the key expected after save i, so both lists
        // need the same length.
        std::vector<unsigned> registered;
    } cases[] = {
        {"ALT+F3 saved", {L"ALT+F3"}, {114}},
        {"ALT+F2 then ALT+V", {L"ALT+F2", L"ALT+V"}, {113, 86}},
        {"the same choice saved twice", {L"ALT+F3", L"ALT+F3"}, {114, 114}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteProfile();
        OpenDialog();
        // Drops the calls made at opening, leaving only those caused by saving.
        services.calls.clear();
        std::vector<std::wstring> expected;
        for (size_t i = 0; i < c.savedChoices.size(); ++i) {
            ChooseHotKey(Item(IDC_COMBO_HOT), c.savedChoices[i]);
            // The dialog stays open after IDOK, so the next pass can save again through the same
            // window. Saving an unchanged choice still releases and registers.
            Command(IDOK);
            expected.push_back(Unregister(Window()));
            expected.push_back(Register(Window(), c.registered[i]));
        }
        EXPECT_EQ(HotKeyCalls(services), expected);
        CloseDialog();
    }
}

TEST_F(HotKeyRegistrationTest, RegistrationReadsTheProfileNotTheForm)
{
    SetProfileText(L"Hot", L"ALT+F3");
    OpenDialog();
    // An unsaved choice in the list does not count...
    ChooseHotKey(Item(IDC_COMBO_HOT), L"ALT+F5");
    services.calls.clear();
    dialog->RegisterConfiguredHotKey();
    // 114 is F3, the stored key; the unsaved F5 would have given 116.
    EXPECT_EQ(HotKeyCalls(services), (std::vector<std::wstring>{Unregister(Window()), Register(Window(), 114)}));

    // ...and a value changed by someone else does, at the next registration.
    SetProfileText(L"Hot", L"ALT+N");
    services.calls.clear();
    dialog->RegisterConfiguredHotKey();
    EXPECT_EQ(HotKeyCalls(services), (std::vector<std::wstring>{Unregister(Window()), Register(Window(), 78)}));
    EXPECT_EQ(dialog->m_nHotKeyId, 0);
}

TEST_F(HotKeyRegistrationTest, TheHotKeyIsReleasedOnceWhenTheWindowIsDestroyed)
{
    const struct {
        const char* name;
        bool exitFirst;
    } cases[] = {
        {"window object destroyed", false},
        {"tray exit, then the window destroyed", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenDialog();
        // Kept now because the expected release names this handle after the window is gone.
        const HWND window = Window();
        services.calls.clear();
        if (c.exitFirst) {
            Command(ID_TRAY_EXIT);
            ASSERT_EQ(RunModalLoop(), IDCANCEL);
            EXPECT_TRUE(HotKeyCalls(services).empty()) << "still held until the window goes";
            // Leaving the modal loop does not release the key; destruction does. CloseDialog then
            // runs as well and must not add a second release.
            dialog->DestroyWindow();
        }
        CloseDialog();
        EXPECT_EQ(HotKeyCalls(services), std::vector<std::wstring>{Unregister(window)});
    }
}

}  // namespace
