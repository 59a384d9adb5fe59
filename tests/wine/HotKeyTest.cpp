// The hot key: the part on a window of the test's own, and the main window
// registering the stored key at start, after each Save, and releasing it when it goes.

#include "QuelmoFixture.h"
#include "res/resource.h"

namespace {

// The hot-key calls among all recorded ones, in order.
std::vector<std::wstring> HotKeyCalls(const RecordingServices& services)
{
    // Each prefix ends in the blank after the call's name, and tray icon, beep and message box
    // calls drop out, so a test comparing this list depends on the hot key alone.
    return services.CallsStartingWith({L"RegisterHotKey ", L"UnregisterHotKey "});
}

using HotKeyPartTest = PartTest;

// Each case gets a fresh object on one shared window, and three things must agree: the returned
// value, the recorded calls and IsRegistered.
TEST_F(HotKeyPartTest, RegisterReleasesTheWindowsKeyThenAsksForAltWithTheNamedKey)
{
    const struct {
        const char* name;
        const wchar_t* stored;
        // Zero is the key of a name that is not recognised: "alt+e" misses "ALT+E" by case alone
        // and is still passed on to the system, with no fall back to E.
        unsigned virtualKey;
        BOOL granted;
    } cases[] = {
        {"empty name: ALT+E", L"", 'E', TRUE},
        {"ALT+F2", L"ALT+F2", VK_F2, TRUE},
        {"ALT+V", L"ALT+V", 'V', TRUE},
        {"lower case is no name", L"alt+e", 0, TRUE},
        {"refused by the system", L"ALT+F4", VK_F4, FALSE},
    };
    TestWindow window;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CHotKey hotKey(app);
        // The object of the round before recorded its release when it went out of scope; clearing
        // here keeps that call out of this round.
        services.calls.clear();
        services.tracedCalls.clear();
        services.registerHotKeyResult = c.granted;

        EXPECT_EQ(hotKey.Register(window.get(), c.stored), c.granted != FALSE);
        EXPECT_EQ(services.tracedCalls, c.granted ? std::vector<std::string>{} : std::vector<std::string>{"RegisterHotKey"});

        // The whole call list is compared, unfiltered, so the release has to come first even for
        // an object that holds nothing yet, and no other recorded call may slip in.
        EXPECT_EQ(services.calls,
                  (std::vector<std::wstring>{UnregisterCall(window.get()), RegisterCall(window.get(), c.virtualKey)}));
        EXPECT_EQ(hotKey.IsRegistered(), c.granted != FALSE);
    }
}

// Registering is only the preparation here. What counts is what Release and the destructor record
// together afterwards.
TEST_F(HotKeyPartTest, WhatIsHeldIsLetGoOnceAndNothingIsLetGoThatWasNeverAskedFor)
{
    TestWindow window;
    const std::wstring release = UnregisterCall(window.get());
    const struct {
        const char* name;
        bool registers;
        BOOL granted;
        bool releasesByHand;
        std::vector<std::wstring> callsAfterRegistering;
    } cases[] = {
        // A null window would name the thread's own keys.
        {"never registered", false, TRUE, true, {}},
        {"registered, then the object goes", true, TRUE, false, {release}},
        {"registered and released: the object adds nothing", true, TRUE, true, {release}},
        {"refused: the object holds nothing", true, FALSE, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.registerHotKeyResult = c.granted;
        {
            // The inner block ends the object's life before the calls are compared, so a release
            // made by the destructor is counted too.
            CHotKey hotKey(app);
            if (c.registers)
                hotKey.Register(window.get(), L"");
            // Register itself records a release before it asks for the key. Without this clearing,
            // the refused case would show that call and seem to let go of something.
            services.calls.clear();
            if (c.releasesByHand) {
                hotKey.Release();
                EXPECT_FALSE(hotKey.IsRegistered());
            }
        }
        EXPECT_EQ(HotKeyCalls(services), c.callsAfterRegistering);
    }
}

using HotKeyTest = QuelmoTest;

// The profile and the system's answer are prepared before the dialog opens, because registration
// happens while it starts.
TEST_F(HotKeyTest, StartRegistersTheStoredNameAfterTheTrayIcon)
{
    const struct {
        const char* name;
        // An absent value and a stored empty text are different cases; both must end in ALT+E,
        // whose key code is 69.
        std::optional<std::wstring> stored;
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
        services.registerHotKeyResult = c.granted;
        OpenDialog();

        // Built only after the dialog is open, since both hot-key calls name its window handle.
        std::vector<std::wstring> expected = {L"NotifyIcon add", UnregisterCall(Window()),
                                              RegisterCall(Window(), c.virtualKey)};
        // A key another program holds is told in a balloon from the icon, not a message box.
        if (!c.granted)
            expected.push_back(L"NotifyIcon modify");
        // The tray calls are kept in this list to prove the order: a balloon can only be shown
        // from an icon added earlier.
        EXPECT_EQ(services.CallsStartingWith({L"NotifyIcon", L"RegisterHotKey", L"UnregisterHotKey"}), expected);
        EXPECT_TRUE(services.messageBoxes.empty());
        EXPECT_TRUE(::IsWindowVisible(Window())) << "a failed registration changes nothing else";
        CloseDialog();
    }
}

// Every save must give its own pair of calls. "ALT+F2 then ALT+V" expects four: release, 113,
// release, 86.
TEST_F(HotKeyTest, EachSaveReleasesAndRegistersTheStoredChoice)
{
    const struct {
        const char* name;
        std::vector<const wchar_t*> savedChoices;
        // Runs parallel to savedChoices: entry i is the key code expected after save i, so both
        // lists need the same length.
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
        // Drops the registration made at start, leaving only what the saves cause.
        services.calls.clear();
        std::vector<std::wstring> expected;
        for (size_t i = 0; i < c.savedChoices.size(); ++i) {
            ASSERT_TRUE(ChooseHotKey(c.savedChoices[i]));
            Command(IDOK);
            expected.push_back(UnregisterCall(Window()));
            expected.push_back(RegisterCall(Window(), c.registered[i]));
        }
        // Saving ALT+F3 twice expects 114 twice: an unchanged choice is not skipped.
        EXPECT_EQ(HotKeyCalls(services), expected);
        CloseDialog();
    }
}

TEST_F(HotKeyTest, RegistrationReadsTheProfileNotTheForm)
{
    SetProfileText(L"Hot", L"ALT+F3");
    OpenDialog();
    // An unsaved choice in the list does not count...
    ASSERT_TRUE(ChooseHotKey(L"ALT+F5"));
    // Cleared after the choice is made, so the list holds just the calls of the direct
    // registration below.
    services.calls.clear();
    dialog->RegisterConfiguredHotKey();
    // (always under identifier 0, which the recorded calls name)
    EXPECT_EQ(HotKeyCalls(services), (std::vector<std::wstring>{UnregisterCall(Window()), RegisterCall(Window(), 114)}));

    // ...and a value changed by someone else does, at the next registration.
    SetProfileText(L"Hot", L"ALT+N");
    services.calls.clear();
    dialog->RegisterConfiguredHotKey();
    EXPECT_EQ(HotKeyCalls(services), (std::vector<std::wstring>{UnregisterCall(Window()), RegisterCall(Window(), 78)}));
}

TEST_F(HotKeyTest, TheHotKeyIsReleasedOnceWhenTheWindowIsDestroyed)
{
    const struct {
        const char* name;
        bool exitFirst;
        BOOL granted;
    } cases[] = {
        {"window object destroyed with its window open", false, TRUE},
        {"window object destroyed, the key having been refused", false, FALSE},
        {"tray exit, then the window destroyed", true, TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.registerHotKeyResult = c.granted;
        OpenDialog();
        // Kept now because the handle can no longer be asked for once the dialog is closed, yet
        // the expected release names it.
        const HWND window = Window();
        services.calls.clear();
        if (c.exitFirst) {
            Command(ID_TRAY_EXIT);
            ASSERT_EQ(RunModalLoop(), IDCANCEL);
            EXPECT_TRUE(HotKeyCalls(services).empty()) << "still held until the window goes";
            // Destroying the window by hand here and then closing the dialog gives two chances to
            // release; together they may record one.
            dialog->DestroyWindow();
        }
        CloseDialog();
        // The refused case expects a release as well, unlike the part's own destructor, which
        // records nothing after a refusal.
        EXPECT_EQ(HotKeyCalls(services), std::vector<std::wstring>{UnregisterCall(window)});
    }
}

}  // namespace
