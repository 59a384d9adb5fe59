// The settings form: what it shows after start, and what Save stores or refuses.

#include "QuelmoFixture.h"
#include "res/resource.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>

namespace {

// Opens the settings form on a prepared profile, works its controls as a user would, and checks
// what Save leaves behind. The usual path is to write the stored values, open the dialog, which
// reads them, change controls, send IDOK and compare the profile, the recorded service calls, the
// message boxes and the window's visibility. The stored values must be in place before the dialog
// opens. DelayWaited shows the delay the form would act on, which tells a Save that took effect
// from one that was refused.
std::wstring ComboItem(HWND combo, int index)
{
    // CB_GETLBTEXT takes no buffer size, so the length is asked for first. That length leaves out
    // the closing zero: 63 characters fit, 64 do not. A bad index gives CB_ERR, which passes the
    // check and leaves the text empty.
    wchar_t text[64] = {};
    if (::SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0) >= static_cast<LRESULT>(std::size(text)))
        return L"<too long>";
    ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

std::wstring SelectedHotKey(HWND combo)
{
    // CB_GETCURSEL answers CB_ERR, which is -1, when nothing is selected.
    const auto selected = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
    return selected < 0 ? L"<none>" : ComboItem(combo, selected);
}

// Cuts each character down to a char, which is right for ASCII only. It serves the trace labels,
// not the comparisons.
std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

class SettingsFormTest : public QuelmoTest {
protected:
    void Tick(int id) { SetChecked(id, true); }
    void SelectHotKey(const wchar_t* name) { ChooseHotKey(name); }
};

// With the names in sorted order ALT+E comes first, so the default hot key is also item 0.
TEST_F(SettingsFormTest, FirstRunShowsTheSortedHotKeysWithAltEAndEverythingClear)
{
    OpenDialog();
    HWND combo = Item(IDC_COMBO_HOT);
    const std::vector<std::wstring> expected = {L"ALT+E",  L"ALT+F1", L"ALT+F2", L"ALT+F3", L"ALT+F4", L"ALT+F5",
                                                L"ALT+M",  L"ALT+N",  L"ALT+O",  L"ALT+V",  L"ALT+Z"};
    // Fatal, because the loop below reads eleven items by index.
    ASSERT_EQ(::SendMessageW(combo, CB_GETCOUNT, 0, 0), 11);
    std::vector<std::wstring> shown;
    for (int index = 0; index < 11; ++index)
        shown.push_back(ComboItem(combo, index));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(WindowText(combo), L"ALT+E");
    EXPECT_EQ(CheckState(IDC_CHECK_LOCK), BST_UNCHECKED);
    EXPECT_EQ(CheckState(IDC_CHECK_RUN), BST_UNCHECKED);
    EXPECT_EQ(WindowText(Item(IDC_EDIT_SPIN)), L"0");
}

TEST_F(SettingsFormTest, StoredHotKeyNameSelectsTheFirstItemItBeginsAndSaveStoresThatItem)
{
    const struct {
        const wchar_t* stored;  // nullptr: nothing stored
        const wchar_t* selected;
    } cases[] = {
        {L"ALT+V", L"ALT+V"},
        {L"alt+z", L"ALT+Z"},   // case ignored
        {L"ALT+F", L"ALT+F1"},  // a prefix, the first match from the top
        {L"Ctrl+Q", L"ALT+E"},  // no match keeps the first item
        {L"", L"ALT+E"},
        {nullptr, L"ALT+E"},
    };
    // Each case starts from a deleted profile, so "nothing stored" really has no value, and the
    // name saved by the case before cannot select anything.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? Narrow(c.stored) : "nothing stored");
        DeleteProfile();
        if (c.stored)
            SetProfileText(L"Hot", c.stored);
        OpenDialog();
        EXPECT_EQ(SelectedHotKey(Item(IDC_COMBO_HOT)), c.selected);

        Command(IDOK);
        // Save stores the full name of the selected item, not the text that was found: "ALT+F"
        // selects and then stores "ALT+F1", and an unknown or missing name becomes "ALT+E".
        EXPECT_EQ(StoredText(L"Hot"), std::optional<std::wstring>(c.selected));
        CloseDialog();
    }
}

// A stored 3 shows as clear and is overwritten with 0 by a Save that did not touch the box; ticked
// first, the same box saves 1.
TEST_F(SettingsFormTest, StoredCheckValuesOutsideTheCheckStatesShowClearAndSaveAsZero)
{
    const struct {
        const char* name;
        DWORD stored;
        bool shownChecked;
        bool tickedBeforeSave;
        DWORD savedAs;
    } cases[] = {
        {"0", 0, false, false, 0},
        {"1", 1, true, false, 1},
        {"3", 3, false, false, 0},
        {"0xFFFFFFFF (-1)", 0xFFFFFFFFu, false, false, 0},
        {"3, then ticked", 3, false, true, 1},
    };
    for (const int id : {IDC_CHECK_LOCK, IDC_CHECK_RUN}) {
        // Both boxes must follow the same rules, so the whole table runs once for each, with the
        // value that belongs to it.
        const wchar_t* value = id == IDC_CHECK_LOCK ? L"Lock" : L"Run";
        for (const auto& c : cases) {
            SCOPED_TRACE(Narrow(value) + " stored " + c.name);
            DeleteProfile();
            SetProfileDword(value, c.stored);
            OpenDialog();
            EXPECT_EQ(CheckState(id), c.shownChecked ? BST_CHECKED : BST_UNCHECKED);
            if (c.tickedBeforeSave)
                Tick(id);

            Command(IDOK);
            EXPECT_EQ(StoredDword(value), std::optional<DWORD>(c.savedAs));
            CloseDialog();
        }
    }
}

// 2 is BST_INDETERMINATE, the last of the check states, so unlike the 3 above it must not be shown
// as clear.
TEST_F(SettingsFormTest, StoredTwoShowsTheBoxNotClear)
{
    // An auto check box may show 2 as indeterminate or as ticked; either is not clear.
    SetProfileDword(L"Lock", 2);
    SetProfileDword(L"Run", 2);
    OpenDialog();
    EXPECT_NE(CheckState(IDC_CHECK_LOCK), BST_UNCHECKED);
    EXPECT_NE(CheckState(IDC_CHECK_RUN), BST_UNCHECKED);
}

TEST_F(SettingsFormTest, StoredDelayIsShownUnchangedAndTheArrowsStayWithinZeroToHundred)
{
    const struct {
        const char* name;
        int stored;
        const wchar_t* shown;
    } cases[] = {
        {"in range", 37, L"37"},
        {"negative", -5, L"-5"},
        {"too long", 250, L"250"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteProfile();
        // A negative delay goes into the DWORD as its two's complement, so -5 is stored as
        // 0xFFFFFFFB. The field must read it back as a signed number to show "-5".
        SetProfileDword(L"Spin", static_cast<DWORD>(c.stored));
        OpenDialog();
        EXPECT_EQ(WindowText(Item(IDC_EDIT_SPIN)), c.shown);
        // The form holds the stored number, which the action clamps.
        EXPECT_EQ(DelayWaited(), std::optional<DWORD>(static_cast<DWORD>(std::clamp(c.stored, 0, 100) * 1000)));
        // Both start outside the expected range, so a message that fills in nothing cannot pass.
        int low = -1;
        int high = -1;
        ::SendMessageW(Item(IDC_SPIN_DELAY), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
        EXPECT_EQ(low, 0);
        EXPECT_EQ(high, 100);
        CloseDialog();
    }

    // The arrow keys in the field step the number and stop at both ends.
    const struct {
        const wchar_t* start;
        UINT key;
        const wchar_t* after;
    } steps[] = {
        {L"100", VK_UP, L"100"},
        {L"0", VK_DOWN, L"0"},
        {L"5", VK_UP, L"6"},
        {L"5", VK_DOWN, L"4"},
    };
    // The profile still holds the 250 of the last case. That does not matter here, since each step
    // puts its own start text in the field.
    OpenDialog();
    HWND edit = Item(IDC_EDIT_SPIN);
    for (const auto& s : steps) {
        SCOPED_TRACE(Narrow(s.start) + (s.key == VK_UP ? " up" : " down"));
        ::SetWindowTextW(edit, s.start);
        ::SetFocus(edit);
        ::SendMessageW(edit, WM_KEYDOWN, s.key, 0);
        ::SendMessageW(edit, WM_KEYUP, s.key, 0);
        Pump();
        EXPECT_EQ(WindowText(edit), s.after);
    }
}

// Every text is tried with the button and with Enter, because both ways must lead to the same
// check and the same Save. A text with no number at its start gets the integer message, a number
// outside the limits the range message.
TEST_F(SettingsFormTest, SaveAcceptsOnlyAWholeNumberFromZeroToHundred)
{
    const std::wstring kRange = L"请输入一个 0 至 100 之间的整数。";
    const std::wstring kInteger = L"请输入一个整数。";
    const struct {
        const wchar_t* text;
        std::optional<int> saved;  // nullopt: refused
        std::wstring message;
    } cases[] = {
        {L"0", 0, L""},
        {L"100", 100, L""},
        {L"12abc", 12, L""},  // read from its start, as a paste would leave it
        {L"101", std::nullopt, kRange},
        {L"-1", std::nullopt, kRange},
        {L"", std::nullopt, kInteger},
        {L"abc", std::nullopt, kInteger},
    };
    const struct {
        const char* name;
        bool enterKey;
    } ways[] = {{"button 保存", false}, {"Enter in the delay field", true}};

    for (const auto& way : ways) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(way.name) + ", field \"" + Narrow(c.text) + "\"");
            DeleteProfile();
            // The state before this Save, which a refused Save must leave alone.
            SetProfileDword(L"Spin", 7);
            OpenDialog();
            HWND edit = Item(IDC_EDIT_SPIN);
            // The other controls are changed as well, so that a refused Save which had stored part
            // of the form would show in the profile.
            Tick(IDC_CHECK_LOCK);
            Tick(IDC_CHECK_RUN);
            SelectHotKey(L"ALT+Z");
            // Typing is limited to digits; text set from outside is not.
            ::SetWindowTextW(edit, c.text);
            // Drops what opening the form recorded; the exact lists below are then about this Save
            // alone.
            services.calls.clear();
            services.messageBoxes.clear();

            // The key is posted, not sent: a sent message goes straight to the field's window
            // procedure and passes by the message loop, where a dialog turns Enter into its
            // default command.
            if (way.enterKey) {
                ::SetFocus(edit);
                ::PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
                Pump();
            } else {
                Command(IDOK);
                Pump();
            }

            EXPECT_FALSE(dialog->IsModalLoopEnded()) << "Save never ends the program";
            const auto registrations = services.CallsStartingWith(L"RegisterHotKey ");
            // Asks whether a number is expected, not whether it is nonzero: the saved 0 takes this
            // branch too.
            if (c.saved) {
                EXPECT_TRUE(services.messageBoxes.empty());
                EXPECT_EQ(StoredDword(L"Spin"), std::optional<DWORD>(static_cast<DWORD>(*c.saved)));
                EXPECT_EQ(StoredDword(L"Lock"), std::optional<DWORD>(1));
                EXPECT_EQ(StoredDword(L"Run"), std::optional<DWORD>(1));
                EXPECT_EQ(StoredText(L"Hot"), std::optional<std::wstring>(L"ALT+Z"));
                EXPECT_FALSE(::IsWindowVisible(Window()));
                const std::vector<std::wstring> expected = {
                    RegisterCall(Window(), 'Z')};
                EXPECT_EQ(registrations, expected);
                // Run is ticked, so the start-up entry is written. The machine-wide write
                // succeeds, and no second one for the user follows.
                EXPECT_EQ(services.CallsStartingWith(L"WriteValue"), std::vector<std::wstring>{L"WriteValue HKLM Quelmo"});
                EXPECT_EQ(DelayWaited(), std::optional<DWORD>(static_cast<DWORD>(*c.saved * 1000)));
            } else {
                // Fatal, since the first message is read right below.
                ASSERT_EQ(services.messageBoxes.size(), 1u);
                EXPECT_EQ(services.messageBoxes[0].text, c.message);
                EXPECT_EQ(services.messageBoxes[0].caption, theApp.m_strAppName);
                EXPECT_EQ(services.messageBoxes[0].type, static_cast<UINT>(MB_ICONEXCLAMATION));
                // Spin was the one value put in the profile, so a Lock, Run or Hot next to it
                // would mean that part of the form was stored before the refusal.
                EXPECT_EQ(ValueNames(HKEY_CURRENT_USER, ProfileKeyPath()), std::vector<std::wstring>{L"Spin"})
                    << "nothing stored";
                EXPECT_EQ(StoredDword(L"Spin"), std::optional<DWORD>(7));
                EXPECT_TRUE(services.CallsStartingWith(L"WriteValue").empty());
                EXPECT_TRUE(registrations.empty());
                EXPECT_TRUE(::IsWindowVisible(Window()));
                EXPECT_EQ(::GetFocus(), edit);
                // Start values that cannot pass for a selection of the whole text, not even in an
                // empty field, where 0 and 0 are expected. For "101" the answer must be 0 and 3.
                DWORD start = 1;
                DWORD end = 0;
                ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
                EXPECT_EQ(start, 0u);
                EXPECT_EQ(end, static_cast<DWORD>(::GetWindowTextLengthW(edit)));
                EXPECT_EQ(WindowText(edit), c.text) << "the field keeps what was entered";
                EXPECT_EQ(DelayWaited(), std::optional<DWORD>(7000)) << "the form's delay is as it was";
            }
            CloseDialog();
        }
    }
}

// Saving without touching the field is checked like typed text: the 250 shown from the profile is
// refused and stays stored until a valid number replaces it.
TEST_F(SettingsFormTest, AStoredDelayOutOfRangeIsRefusedUntilCorrected)
{
    SetProfileDword(L"Spin", 250);
    OpenDialog();
    Command(IDOK);
    ASSERT_EQ(services.messageBoxes.size(), 1u);
    EXPECT_EQ(services.messageBoxes[0].text, L"请输入一个 0 至 100 之间的整数。");
    EXPECT_EQ(StoredDword(L"Spin"), std::optional<DWORD>(250));
    EXPECT_TRUE(::IsWindowVisible(Window()));

    ::SetWindowTextW(Item(IDC_EDIT_SPIN), L"30");
    Command(IDOK);
    // The list was not cleared, so a count of 1 is still the first refusal and the second Save
    // showed no message.
    EXPECT_EQ(services.messageBoxes.size(), 1u);
    EXPECT_EQ(StoredDword(L"Spin"), std::optional<DWORD>(30));
    EXPECT_EQ(DelayWaited(), std::optional<DWORD>(30000));
}

TEST_F(SettingsFormTest, AFailedStartWithWindowsWriteIsReportedAndSaveGoesOn)
{
    // Both places must refuse: after a failed machine-wide write the program tries the user's own
    // key, and a success there would count as set.
    services.registryWriteStatus[L"HKLM"] = ERROR_ACCESS_DENIED;
    services.registryWriteStatus[L"HKCU"] = ERROR_ACCESS_DENIED;
    OpenDialog();
    Tick(IDC_CHECK_RUN);
    Tick(IDC_CHECK_LOCK);
    SelectHotKey(L"ALT+M");
    ::SetWindowTextW(Item(IDC_EDIT_SPIN), L"15");
    services.calls.clear();

    Command(IDOK);
    Pump();

    ASSERT_EQ(services.messageBoxes.size(), 1u);
    EXPECT_EQ(services.messageBoxes[0].text, L"Failed to set at startup");
    EXPECT_EQ(services.messageBoxes[0].caption, theApp.m_strAppName);
    EXPECT_EQ(StoredDword(L"Lock"), std::optional<DWORD>(1));
    // The profile and the box then say what Windows will do: no start-up.
    EXPECT_EQ(StoredDword(L"Run"), std::optional<DWORD>(0));
    EXPECT_EQ(CheckState(IDC_CHECK_RUN), BST_UNCHECKED);
    EXPECT_EQ(StoredDword(L"Spin"), std::optional<DWORD>(15));
    EXPECT_EQ(StoredText(L"Hot"), std::optional<std::wstring>(L"ALT+M"));
    // The whole sequence is compared, so an extra call fails the test too. The user's key is tried
    // only after the machine-wide write failed and both registry views were looked at, and the old
    // hot key is given up before the new one is registered.
    const std::vector<std::wstring> expected = {
        L"WriteValue HKLM Quelmo",
        // Is there a machine-wide entry of an elevated run that starts this program?
        L"ReadValue HKLM/64 Quelmo",
        L"ReadValue HKLM/32 Quelmo",
        L"WriteValue HKCU Quelmo",
        L"MessageBox Failed to set at startup",
        UnregisterCall(Window()),
        RegisterCall(Window(), 'M'),
    };
    EXPECT_EQ(services.calls, expected);
    EXPECT_FALSE(::IsWindowVisible(Window()));
}

TEST_F(SettingsFormTest, AProfileThatCannotBeWrittenIsReportedAndTheSaveTakesNoEffect)
{
    const struct {
        const char* name;
        // The choice made in the form is the opposite of this value, so one case would have a
        // start-up entry to write and the other one to remove. The failed Save must do neither.
        DWORD runBefore;
        bool runChosen;
    } cases[] = {
        {"start-up ticked", 0, true},
        {"start-up unticked", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteProfile();
        SetProfileDword(L"Run", c.runBefore);
        SetProfileText(L"Hot", L"ALT+O");
        SetProfileDword(L"Spin", 7);
        OpenDialog();
        // The profile is opened afresh at each use, so it may turn unwritable while the
        // window is open: an application key made volatile refuses the ordinary
        // "Property" key below it.
        DeleteProfile();
        // A fatal failure inside the helper ends only the helper; the wrapper ends the test as
        // well, which would otherwise go on with a writable profile.
        ASSERT_NO_FATAL_FAILURE(CreateVolatileKey(HKEY_CURRENT_USER, ProfileKeyPath(L"")));
        Tick(IDC_CHECK_LOCK);
        SetChecked(IDC_CHECK_RUN, c.runChosen);
        SelectHotKey(L"ALT+F3");
        ::SetWindowTextW(Item(IDC_EDIT_SPIN), L"30");
        services.calls.clear();
        services.messageBoxes.clear();

        Command(IDOK);
        Pump();

        ASSERT_NO_FATAL_FAILURE(ExpectMessageBoxes(services, 1, L"Failed to save settings", theApp.m_strAppName, Window()));
        // No hot-key change and no start-up entry written or removed.
        EXPECT_EQ(services.calls, std::vector<std::wstring>{L"MessageBox Failed to save settings"});
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, ProfileKeyPath()));
        EXPECT_TRUE(::IsWindowVisible(Window()));
        EXPECT_FALSE(dialog->IsModalLoopEnded());
        // The 7 was read when the form opened. Its profile is gone by now, so the 7000 can only
        // come from what the form still holds.
        EXPECT_EQ(DelayWaited(), std::optional<DWORD>(7000)) << "the unsaved delay took effect";
        // The form keeps the user's choices for another try.
        EXPECT_EQ(CheckState(IDC_CHECK_LOCK), BST_CHECKED);
        EXPECT_EQ(CheckState(IDC_CHECK_RUN), c.runChosen ? BST_CHECKED : BST_UNCHECKED);
        EXPECT_EQ(WindowText(Item(IDC_COMBO_HOT)), L"ALT+F3");
        EXPECT_EQ(WindowText(Item(IDC_EDIT_SPIN)), L"30");

        // Writable again: the same form saves, and all of it takes effect.
        DeleteProfile();
        // Deleting the profile also removed the volatile key that refused the write. The calls are
        // cleared but the message boxes are not, so the count of 1 below is the earlier message.
        services.calls.clear();
        Command(IDOK);
        Pump();
        EXPECT_EQ(services.messageBoxes.size(), 1u) << "another message";
        EXPECT_EQ(StoredDword(L"Lock"), std::optional<DWORD>(1));
        EXPECT_EQ(StoredDword(L"Run"), std::optional<DWORD>(c.runChosen ? 1 : 0));
        EXPECT_EQ(StoredDword(L"Spin"), std::optional<DWORD>(30));
        EXPECT_EQ(StoredText(L"Hot"), std::optional<std::wstring>(L"ALT+F3"));
        // The start-up change held back before is made now: an entry written when Run is ticked,
        // removed when it is not.
        EXPECT_FALSE(services.CallsStartingWith(c.runChosen ? L"WriteValue" : L"DeleteValue").empty());
        EXPECT_EQ(services.CallsStartingWith(L"RegisterHotKey"),
                  std::vector<std::wstring>{RegisterCall(Window(), VK_F3)});
        EXPECT_FALSE(::IsWindowVisible(Window()));
        EXPECT_EQ(DelayWaited(), std::optional<DWORD>(30000));
        CloseDialog();
    }
}

}  // namespace
