// The settings in the profile: read as stored, written under their names in
// their section, and through the window: what a first start finds, what Save
// stores, and that nothing else writes them.

#include "QuelmoFixture.h"
#include "app/Settings.h"
#include "res/resource.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

using SettingsTest = QuelmoTest;

using SectionSnapshot = std::map<std::wstring, std::pair<DWORD, std::vector<std::uint8_t>>>;

// Tests the settings on two levels: CSettings alone on a CProfile, then the dialog that shows and
// saves them. In both, values are put into the registry by the fixture's helpers and read back raw
// through SnapshotSection, so that the code under test does not vouch for itself. Comparing the
// whole section as a map also catches values that should not be there. The dialog tests set up the
// profile before OpenDialog, change the controls, and then either save or leave; the stored delay
// is also followed on to the wait it causes.
SectionSnapshot SnapshotSection()
{
    SectionSnapshot snapshot;
    for (const std::wstring& name : ValueNames(HKEY_CURRENT_USER, ProfileKeyPath())) {
        const auto value = ReadValue(HKEY_CURRENT_USER, ProfileKeyPath(), name);
        if (value)
            snapshot[name] = {value->type, value->data};
    }
    return snapshot;
}

// The settings part on the test program's own profile.
class SettingsPartTest : public QuelmoTest {
protected:
    // Runs after settings has been built on profile, which works because settings looks values up
    // when asked. The location has to be set before the first such call.
    SettingsPartTest() { profile.SetLocation(L"Quelmo", theApp.m_strAppName); }

    // Declared before settings, which is built from it: members are made in this order and
    // destroyed in reverse, so profile outlives its user.
    CProfile profile;
    CSettings settings{profile};
};

// One settings object is asked before and after the values are stored, so a value remembered from
// the first round would fail the second.
TEST_F(SettingsPartTest, EachValueIsReadUnderItsOwnNameAndPlace)
{
    EXPECT_EQ(settings.Lock(), FALSE);
    EXPECT_EQ(settings.Run(), FALSE);
    EXPECT_EQ(settings.Number<kAwakeSetting>(), FALSE);
    EXPECT_EQ(settings.Spin(), 0);
    EXPECT_EQ(settings.Hot(), L"");
    EXPECT_EQ(settings.Directory(), L"");

    // Each number differs, so two names mixed up would show. Run's 2 and Awake's 3 must also come
    // back as they are, not evened out to TRUE.
    SetProfileDword(L"Lock", 1);
    SetProfileDword(L"Run", 2);
    SetProfileDword(L"Awake", 3);
    SetProfileDword(L"Spin", static_cast<DWORD>(-5));
    SetProfileText(L"Hot", L"ALT+V");
    // "Directory" belongs to the application key itself, not to the section.
    wchar_t program[MAX_PATH] = {};
    ASSERT_GT(::GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
    SetProfileText(L"Directory", program);
    // Still empty although the section now has a "Directory": the name alone must not be enough,
    // the key has to be right too.
    EXPECT_EQ(settings.Directory(), L"");
    WriteText(HKEY_CURRENT_USER, ProfileKeyPath(L""), L"Directory", program);

    EXPECT_EQ(settings.Lock(), 1);
    EXPECT_EQ(settings.Run(), 2);
    EXPECT_EQ(settings.Number<kAwakeSetting>(), 3);
    EXPECT_EQ(settings.Spin(), -5);
    EXPECT_EQ(settings.Hot(), L"ALT+V");
    EXPECT_EQ(settings.Directory(), program);
}

TEST_F(SettingsPartTest, SaveWritesTheFourValuesInTheSectionAndSaveRunOnlyRun)
{
    // Set by hand, never written by the program.
    SetProfileDword(L"Awake", 1);
    // Save is given no Awake, and the 1 set by hand has to survive: writing must not clear the
    // section first.
    settings.Save(TRUE, FALSE, 42, L"ALT+F3");
    const SectionSnapshot saved = {
        {L"Awake", {REG_DWORD, DwordBytes(1)}},
        {L"Hot", {REG_SZ, TextBytes(L"ALT+F3")}},
        {L"Lock", {REG_DWORD, DwordBytes(1)}},
        {L"Run", {REG_DWORD, DwordBytes(0)}},
        {L"Spin", {REG_DWORD, DwordBytes(42)}},
    };
    EXPECT_EQ(SnapshotSection(), saved);
    EXPECT_TRUE(ValueNames(HKEY_CURRENT_USER, ProfileKeyPath(L"")).empty());

    settings.SaveRun(TRUE);
    // Starts from the full earlier state and changes Run alone, so a SaveRun that touched Lock,
    // Spin or Hot would fail.
    SectionSnapshot corrected = saved;
    corrected[L"Run"] = {REG_DWORD, DwordBytes(1)};
    EXPECT_EQ(SnapshotSection(), corrected);
}

TEST_F(SettingsTest, FirstStartShowsTheDefaultsAndLeavesAnEmptySection)
{
    ASSERT_FALSE(KeyExists(HKEY_CURRENT_USER, ProfileKeyPath()));
    OpenDialog();

    EXPECT_EQ(CheckState(IDC_CHECK_LOCK), BST_UNCHECKED);
    EXPECT_EQ(CheckState(IDC_CHECK_RUN), BST_UNCHECKED);
    EXPECT_EQ(WindowText(Item(IDC_COMBO_HOT)), L"ALT+E");
    EXPECT_EQ(WindowText(Item(IDC_EDIT_SPIN)), L"0");
    // A missing Spin means no wait, which is a wait of 0 and not an absent one.
    EXPECT_EQ(DelayWaited(), std::optional<DWORD>(0));

    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, ProfileKeyPath()));
    EXPECT_TRUE(ValueNames(HKEY_CURRENT_USER, ProfileKeyPath()).empty()) << "nothing is written before the first Save";
    EXPECT_TRUE(ValueNames(HKEY_CURRENT_USER, ProfileKeyPath(L"")).empty()) << "\"Directory\" is never written";
}

TEST_F(SettingsTest, StoredValuesReachTheFormUnchanged)
{
    const struct {
        const char* name;
        DWORD lock, run;
        std::wstring hot;
        int spin;
        const wchar_t* spinText;
    } cases[] = {
        {"everything on", 1, 1, L"ALT+F3", 7, L"7"},
        {"hand-edited delay above the range", 0, 0, L"ALT+O", 250, L"250"},
        {"hand-edited negative delay", 0, 1, L"ALT+Z", -5, L"-5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteProfile();
        SetProfileDword(L"Lock", c.lock);
        SetProfileDword(L"Run", c.run);
        SetProfileText(L"Hot", c.hot);
        // Negative delays pass through the unsigned registry type: -5 is stored as 0xFFFFFFFB and
        // shown as -5 again.
        SetProfileDword(L"Spin", static_cast<DWORD>(c.spin));
        OpenDialog();

        EXPECT_EQ(CheckState(IDC_CHECK_LOCK), c.lock ? BST_CHECKED : BST_UNCHECKED);
        EXPECT_EQ(CheckState(IDC_CHECK_RUN), c.run ? BST_CHECKED : BST_UNCHECKED);
        EXPECT_EQ(WindowText(Item(IDC_COMBO_HOT)), c.hot);
        EXPECT_EQ(WindowText(Item(IDC_EDIT_SPIN)), c.spinText);
        // The form holds the stored delay, which the action clamps.
        EXPECT_EQ(DelayWaited(), std::optional<DWORD>(static_cast<DWORD>(std::clamp(c.spin, 0, 100) * 1000)));
        CloseDialog();
    }
}

TEST_F(SettingsTest, SaveStoresExactlyTheFourValuesAsTheFormHoldsThem)
{
    const struct {
        const char* name;
        bool lock, run;
        const wchar_t* chosenHot;  // nullptr: the list as it opened
        const wchar_t* spinText;
        DWORD storedLock, storedRun, storedSpin;
        std::wstring storedHot;
    } cases[] = {
        {"everything on", true, true, L"ALT+F3", L"42", 1, 1, 42, L"ALT+F3"},
        {"defaults saved as they are", false, false, nullptr, L"0", 0, 0, 0, L"ALT+E"},
        {"longest name, largest delay", true, false, L"ALT+F5", L"100", 1, 0, 100, L"ALT+F5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a value left by the case before could stand in for one that Save missed.
        DeleteProfile();
        OpenDialog();
        SetChecked(IDC_CHECK_LOCK, c.lock);
        SetChecked(IDC_CHECK_RUN, c.run);
        if (c.chosenHot) {
            // A key missing from the list stops the test, as the form would otherwise save
            // whatever was selected.
            ASSERT_TRUE(ChooseHotKey(c.chosenHot));
        }
        ::SetWindowTextW(Item(IDC_EDIT_SPIN), c.spinText);

        Command(IDOK);

        const SectionSnapshot expected = {
            {L"Hot", {REG_SZ, TextBytes(c.storedHot)}},
            {L"Lock", {REG_DWORD, DwordBytes(c.storedLock)}},
            {L"Run", {REG_DWORD, DwordBytes(c.storedRun)}},
            {L"Spin", {REG_DWORD, DwordBytes(c.storedSpin)}},
        };
        EXPECT_EQ(SnapshotSection(), expected);
        // ALT+F5 gives (6 + 1) * 2 = 14 bytes, ALT+E gives 12; the terminating zero counts.
        EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, ProfileKeyPath(), L"Hot")->data.size(), (c.storedHot.size() + 1) * 2);
        EXPECT_TRUE(ValueNames(HKEY_CURRENT_USER, ProfileKeyPath(L"")).empty()) << "\"Directory\" is never written";
        EXPECT_TRUE(services.messageBoxes.empty());
        CloseDialog();
    }
}

TEST_F(SettingsTest, NothingIsWrittenAtExit)
{
    const struct {
        const char* name;
        bool stored;
        // Both ends post their message, so it is handled inside RunModalLoop and not before the
        // loop has begun.
        void (*end)(HWND window);
    } cases[] = {
        {"first start, button 退出", false,
         [](HWND window) { ::PostMessageW(::GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0); }},
        {"stored values, WM_CLOSE", true, [](HWND window) { ::PostMessageW(window, WM_CLOSE, 0, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteProfile();
        if (c.stored) {
            SetProfileDword(L"Lock", 0);
            SetProfileDword(L"Run", 0);
            SetProfileText(L"Hot", L"ALT+O");
            SetProfileDword(L"Spin", 5);
        }
        // Taken before OpenDialog, so writes at opening count as well. In the first case it is
        // empty and has to stay so.
        const SectionSnapshot before = SnapshotSection();
        OpenDialog();
        // Changed in the form but never saved.
        SetChecked(IDC_CHECK_LOCK, true);
        SetChecked(IDC_CHECK_RUN, true);
        ChooseHotKey(L"ALT+F2");
        ::SetWindowTextW(Item(IDC_EDIT_SPIN), L"9");

        c.end(Window());
        EXPECT_EQ(RunModalLoop(), IDCANCEL);
        CloseDialog();

        EXPECT_EQ(SnapshotSection(), before);
        // The snapshot covers the section only; writes and deletions made through the services are
        // looked for in their call list.
        EXPECT_TRUE(services.CallsStartingWith(L"WriteValue").empty());
        EXPECT_TRUE(services.CallsStartingWith(L"DeleteValue").empty());
    }
}

}  // namespace
