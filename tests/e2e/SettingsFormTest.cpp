/*
 * Works the settings window of a running program through its controls, then reads from outside
 * what came of it: registry values, Run entries, taken ALT hot keys, message boxes and focus.
 * Settings a case needs are stored before the start, so that the program finds them when it fills
 * the form. A save acts in another process, so the tests wait for the window to hide or for a box
 * to appear before they read the results. A save that fails must leave the registry and the hot
 * key as they were.
 */
#include "E2eSupport.h"

#include <optional>
#include <ostream>
#include <string>

namespace {

// Compared with the box's whole text, so a change of wording in the program has to be made here
// too. A number outside 0 to 100 gets this one, text that is no number gets the next.
constexpr wchar_t kRangeMessage[] = L"请输入一个 0 至 100 之间的整数。";
constexpr wchar_t kIntegerMessage[] = L"请输入一个整数。";
// The control ID under which GetDlgItem finds the text of a message box.
constexpr int kMessageBoxText = 0xFFFF;

class SettingsFormTest : public QuelmoFormTest {
protected:
    // The box that refused the delay: its text, caption and owner; then it is dismissed.
    void ExpectRefusal(const wchar_t* message)
    {
        HWND box = nullptr;
        // Each poll assigns the handle, so box keeps the one from the poll that succeeded.
        ASSERT_TRUE(WaitUntil([&] { return (box = MessageBoxWindow()) != nullptr; })) << "no message box";
        EXPECT_EQ(ControlText(::GetDlgItem(box, kMessageBoxText)), message);
        EXPECT_EQ(ControlText(box), L"Quelmo");
        EXPECT_EQ(::GetWindow(box, GW_OWNER), window);
        EXPECT_TRUE(Visible());

        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        // While the box is open the focus belongs to it, so the focus is read only once the box is
        // gone.
        ASSERT_TRUE(WaitUntil([&] { return MessageBoxWindow() == nullptr; })) << "the box stayed";
        EXPECT_TRUE(WaitUntil([&] { return FocusOfThread(window) == Item(kEditSpin); }))
            << "the focus did not go to the delay field";
        EXPECT_TRUE(Visible());
        EXPECT_FALSE(program->Exited());
    }
};

// Both saves happen in one run: the refused second one must leave the values and the hot key of
// the first, not the defaults.
TEST_F(SettingsFormTest, SaveStoresTheFormAndTakesTheNewHotKeyThenARangeErrorStoresNothing)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Tick(kCheckLock);
    Tick(kCheckRun);
    ASSERT_NO_FATAL_FAILURE(Choose(L"ALT+F3"));
    Type(L"7");
    PressSave();
    ASSERT_TRUE(WaitUntil([&] { return !Visible(); })) << "save did not hide the window";

    EXPECT_EQ(StoredDword(L"Lock"), 1u);
    EXPECT_EQ(StoredDword(L"Run"), 1u);
    EXPECT_EQ(StoredDword(L"Spin"), 7u);
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, ProfileKey(L"Quelmo"), L"Hot"), L"ALT+F3");
    // Exactly Lock, Run, Spin and Hot: a save that writes anything more under this key fails here.
    EXPECT_EQ(ValueNames(HKEY_CURRENT_USER, ProfileKey(L"Quelmo")).size(), 4u);
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kRunKey, L"Quelmo", QuelmoRegistryView()),
              L"\"" + QuelmoExePath() + L"\"  hide");
    // The error means the combination is held, 0 that it is free: the hot key moved from ALT+E,
    // the default, to ALT+F3 without a restart.
    EXPECT_EQ(AltHotKeyError(VK_F3), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
    EXPECT_EQ(AltHotKeyError('E'), 0u);
    EXPECT_FALSE(program->Exited());

    PostTray(WM_LBUTTONDOWN);
    ASSERT_TRUE(WaitUntil([&] { return Visible(); }));
    // One above the upper limit; the 7 of the first save has to survive it.
    Type(L"101");
    PressSave();
    ASSERT_NO_FATAL_FAILURE(ExpectRefusal(kRangeMessage));
    EXPECT_EQ(StoredDword(L"Spin"), 7u);
    EXPECT_EQ(AltHotKeyError(VK_F3), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
}

// The key messages go to the delay field itself, so this covers the way from Enter in an edit
// control to the save, without a click on the button.
TEST_F(SettingsFormTest, EnterInTheDelayFieldSaves)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(Choose(L"ALT+V"));
    Type(L"3");
    ::PostMessageW(Item(kEditSpin), WM_KEYDOWN, VK_RETURN, 1);
    ::PostMessageW(Item(kEditSpin), WM_KEYUP, VK_RETURN, 0xC0000001);
    ASSERT_TRUE(WaitUntil([&] { return !Visible(); })) << "Enter did not save";

    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, ProfileKey(L"Quelmo"), L"Hot"), L"ALT+V");
    EXPECT_EQ(StoredDword(L"Spin"), 3u);
    // The box was left unticked: the save writes 0 and makes no Run entry.
    EXPECT_EQ(StoredDword(L"Run"), 0u);
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kRunKey, L"Quelmo", QuelmoRegistryView()), std::nullopt);
    EXPECT_EQ(AltHotKeyError('V'), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
}

struct Refusal {
    const char* name;
    const wchar_t* typed;
    const wchar_t* message;
};

void PrintTo(const Refusal& c, std::ostream* out)
{
    *out << c.name;
}

class RefusedDelayTest : public SettingsFormTest, public ::testing::WithParamInterface<Refusal> {};

// A delay of 7 is stored beforehand, so that an overwritten value shows as well as an added one.
// The lock box and the hot key are changed too: valid choices must not get through when the delay
// beside them is refused.
TEST_P(RefusedDelayTest, ShowsTheMessageAndStoresNothing)
{
    ASSERT_NO_FATAL_FAILURE(StoreSetting(L"Spin", 7u));
    ASSERT_NO_FATAL_FAILURE(Start());
    Tick(kCheckLock);
    ASSERT_NO_FATAL_FAILURE(Choose(L"ALT+Z"));
    Type(GetParam().typed);
    PressSave();
    ASSERT_NO_FATAL_FAILURE(ExpectRefusal(GetParam().message));

    // The one value is the Spin planted above; a stored Lock or Hot would raise the count.
    EXPECT_EQ(ValueNames(HKEY_CURRENT_USER, ProfileKey(L"Quelmo")).size(), 1u) << "something was stored";
    EXPECT_EQ(StoredDword(L"Spin"), 7u);
    EXPECT_EQ(AltHotKeyError('E'), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
    EXPECT_EQ(AltHotKeyError('Z'), 0u);
}

// The minus sign is accepted as part of a number, so -1 gets the range message and not the one for
// text.
INSTANTIATE_TEST_SUITE_P(Inputs, RefusedDelayTest,
                         ::testing::Values(Refusal{"AboveRange", L"101", kRangeMessage},
                                           Refusal{"BelowRange", L"-1", kRangeMessage},
                                           Refusal{"Empty", L"", kIntegerMessage},
                                           Refusal{"Letters", L"abc", kIntegerMessage}),
                         [](const auto& info) { return std::string(info.param.name); });

struct UnsavedCase {
    const char* name;
    bool runTicked;
};

void PrintTo(const UnsavedCase& c, std::ostream* out)
{
    *out << c.name;
}

class UnwritableProfileTest : public SettingsFormTest, public ::testing::WithParamInterface<UnsavedCase> {
protected:
    // The base goes first because it ends the program, which could still be using the key. The
    // empty second argument names the application key itself; left behind volatile, it would
    // refuse later tests an ordinary key below it.
    void TearDown() override
    {
        SettingsFormTest::TearDown();
        DeleteKeyTree(HKEY_CURRENT_USER, ProfileKey(L"Quelmo", L""));
    }
};

TEST_P(UnwritableProfileTest, SaveSaysSoAndKeepsTheWindowTheHotKeyAndTheStartupEntry)
{
    const bool runTicked = GetParam().runTicked;
    // An entry from an earlier save, which unticking would remove.
    const std::wstring planted = L"\"C:\\Old\\Quelmo.exe\"  hide";
    // With the box ticked the places start empty, so an entry found afterwards was written by the
    // failed save. With it unticked they start filled, so a missing one was removed by it.
    if (!runTicked) {
        for (const RunPlace& place : kRunPlaces)
            ASSERT_NO_FATAL_FAILURE(WriteText(place.root, kRunKey, L"Quelmo", planted, place.view));
    }
    // The application key volatile: Windows refuses the ordinary "Property" key the program makes below it.
    ASSERT_NO_FATAL_FAILURE(CreateVolatileKey(HKEY_CURRENT_USER, ProfileKey(L"Quelmo", L"")));
    // The key has to be volatile before the program runs: creating a key that already exists only
    // opens it and leaves its kind unchanged.
    ASSERT_NO_FATAL_FAILURE(Start());
    SetCheck(kCheckRun, runTicked);
    ASSERT_NO_FATAL_FAILURE(Choose(L"ALT+F3"));
    Type(L"7");
    PressSave();

    // ExpectRefusal does not fit here: it also wants the focus in the delay field, and the delay
    // of 7 is valid.
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = MessageBoxWindow()) != nullptr; })) << "no message box";
    EXPECT_EQ(ControlText(::GetDlgItem(box, kMessageBoxText)), L"Failed to save settings");
    EXPECT_EQ(ControlText(box), L"Quelmo");
    EXPECT_EQ(::GetWindow(box, GW_OWNER), window);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitUntil([&] { return MessageBoxWindow() == nullptr; })) << "the box stayed";
    // Answered from the window's own loop again: the save is over.
    ASSERT_GE(ProbeMs(window), 0) << "the main window does not answer";

    EXPECT_TRUE(Visible());
    EXPECT_FALSE(program->Exited());
    EXPECT_EQ(AltHotKeyError('E'), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED)) << "the old hot key was let go";
    EXPECT_EQ(AltHotKeyError(VK_F3), 0u) << "the unsaved hot key was taken";
    for (const RunPlace& place : kRunPlaces)
        EXPECT_EQ(ReadText(place.root, kRunKey, L"Quelmo", place.view),
                  runTicked ? std::nullopt : std::optional<std::wstring>(planted))
            << "the start-up entry changed in view 0x" << std::hex << place.view;
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, ProfileKey(L"Quelmo")));
}

INSTANTIATE_TEST_SUITE_P(StartupChoices, UnwritableProfileTest,
                         ::testing::Values(UnsavedCase{"RunTicked", true}, UnsavedCase{"RunUnticked", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first four settings go into the registry, where std::nullopt leaves the value missing; the
// Shown fields are what the controls must then display.
struct StoredForm {
    const char* name;
    std::optional<DWORD> lock, run, spin;
    std::optional<std::wstring> hot;
    bool lockShown, runShown;
    const wchar_t* hotShown;
    const wchar_t* spinShown;
};

void PrintTo(const StoredForm& c, std::ostream* out)
{
    *out << c.name;
}

class FormShowsProfileTest : public SettingsFormTest, public ::testing::WithParamInterface<StoredForm> {};

TEST_P(FormShowsProfileTest, ControlsShowTheStoredSettings)
{
    const StoredForm& form = GetParam();
    ASSERT_NO_FATAL_FAILURE(StoreSetting(L"Lock", form.lock));
    ASSERT_NO_FATAL_FAILURE(StoreSetting(L"Run", form.run));
    ASSERT_NO_FATAL_FAILURE(StoreSetting(L"Spin", form.spin));
    ASSERT_NO_FATAL_FAILURE(StoreSetting(L"Hot", form.hot));
    ASSERT_NO_FATAL_FAILURE(Start());

    EXPECT_EQ(Checked(kCheckLock), form.lockShown);
    EXPECT_EQ(Checked(kCheckRun), form.runShown);
    EXPECT_EQ(ControlText(Item(kComboHot)), form.hotShown);
    EXPECT_EQ(ControlText(Item(kEditSpin)), form.spinShown);
}

// Of the numbers tried for the boxes only 1 ticks one; 5 and 0xFFFFFFFF leave them clear. CTRL+Q
// matches no name and falls back to ALT+E, as a missing value does. 250 is shown although a save
// would refuse it.
INSTANTIATE_TEST_SUITE_P(
    Profiles, FormShowsProfileTest,
    ::testing::Values(
        StoredForm{"FirstRun", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false, L"ALT+E", L"0"},
        StoredForm{"AllSet", 1u, 1u, 55u, L"ALT+Z", true, true, L"ALT+Z", L"55"},
        // A name is matched as a prefix in any case; odd numbers are shown as they are or cleared.
        StoredForm{"Unusual", 5u, 0xFFFFFFFFu, 250u, L"alt+f", false, false, L"ALT+F1", L"250"},
        StoredForm{"UnknownName", std::nullopt, std::nullopt, std::nullopt, L"CTRL+Q", false, false, L"ALT+E", L"0"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
