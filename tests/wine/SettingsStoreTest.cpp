// The four settings: what a first start finds, what Save stores, and that
// nothing else writes them.

#include "QuelmoFixture.h"
#include "res/resource.h"

#include <map>
#include <utility>

namespace {

using SettingsStoreTest = QuelmoTest;

using SectionSnapshot = std::map<std::wstring, std::pair<DWORD, std::vector<std::uint8_t>>>;

// Runs the settings dialog on a profile in the registry and compares the profile's section with
// what the form and the dialog's members hold. A test empties or fills the profile, opens the
// dialog, may change the form, and reads the section back. SnapshotSection takes the whole section
// as raw types and bytes, so that a missing, extra or retyped value fails just as a wrong one
// does; DwordBytes and TextBytes build the bytes to expect. The profile has to be set up before
// OpenDialog, and tests with several cases delete it before each of them.
SectionSnapshot SnapshotSection()
{
    SectionSnapshot snapshot;
    for (const std::wstring& name : RegistryValueNames(ProfileKeyPath())) {
        const auto value = ReadRegistryValue(ProfileKeyPath(), name);
        if (value)
            snapshot[name] = {value->type, value->data};
    }
    return snapshot;
}

// Lowest byte first, as a REG_DWORD lies in the registry: 42 gives 2A 00 00 00.
std::vector<std::uint8_t> DwordBytes(DWORD value)
{
    return {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF),
            static_cast<std::uint8_t>((value >> 16) & 0xFF), static_cast<std::uint8_t>(value >> 24)};
}

// UTF-16LE with the terminating zero, as a REG_SZ holds it.
std::vector<std::uint8_t> TextBytes(const std::wstring& text)
{
    // A wchar_t is one 16-bit unit on Windows and gives two bytes, the low one first: L"ALT+E" has
    // 5 units, so 10 bytes and 2 for the zero, 12 in all.
    std::vector<std::uint8_t> bytes;
    for (wchar_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((c >> 8) & 0xFF));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

void SetChecked(HWND control, bool checked)
{
    ::SendMessageW(control, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool IsChecked(HWND control)
{
    return ::SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

TEST_F(SettingsStoreTest, FirstStartShowsTheDefaultsAndLeavesAnEmptySection)
{
    ASSERT_FALSE(RegistryKeyExists(ProfileKeyPath()));
    OpenDialog();

    EXPECT_FALSE(dialog->m_bLock);
    EXPECT_FALSE(dialog->m_bRun);
    // The member keeps the empty text of a missing value while the list already shows ALT+E, so
    // this default is the form's alone until Save.
    EXPECT_EQ(dialog->m_strHot, L"");
    EXPECT_EQ(dialog->m_nSpin, 0);
    EXPECT_FALSE(IsChecked(Item(IDC_CHECK_LOCK)));
    EXPECT_FALSE(IsChecked(Item(IDC_CHECK_RUN)));
    EXPECT_EQ(WindowText(Item(IDC_COMBO_HOT)), L"ALT+E");
    EXPECT_EQ(WindowText(Item(IDC_EDIT_SPIN)), L"0");

    EXPECT_TRUE(RegistryKeyExists(ProfileKeyPath()));
    EXPECT_TRUE(RegistryValueNames(ProfileKeyPath()).empty()) << "nothing is written before the first Save";
    EXPECT_TRUE(RegistryValueNames(ProfileKeyPath(L"")).empty()) << "\"Directory\" is never written";
}

TEST_F(SettingsStoreTest, StoredValuesReachTheMembersAndTheFormUnchanged)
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
        // The registry's number is unsigned: -5 goes in as 0xFFFFFFFB and has to come back as -5,
        // not as a huge delay.
        SetProfileDword(L"Spin", static_cast<DWORD>(c.spin));
        OpenDialog();

        EXPECT_EQ(dialog->m_bLock, static_cast<BOOL>(c.lock));
        EXPECT_EQ(dialog->m_bRun, static_cast<BOOL>(c.run));
        EXPECT_EQ(dialog->m_strHot, c.hot);
        // 250 and -5 are out of range on purpose: neither loading nor showing them may clamp.
        EXPECT_EQ(dialog->m_nSpin, c.spin);
        EXPECT_EQ(IsChecked(Item(IDC_CHECK_LOCK)), c.lock != 0);
        EXPECT_EQ(IsChecked(Item(IDC_CHECK_RUN)), c.run != 0);
        EXPECT_EQ(WindowText(Item(IDC_COMBO_HOT)), c.hot);
        EXPECT_EQ(WindowText(Item(IDC_EDIT_SPIN)), c.spinText);
        CloseDialog();
    }
}

TEST_F(SettingsStoreTest, SaveStoresExactlyTheFourValuesAsTheFormHoldsThem)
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
        DeleteProfile();
        OpenDialog();
        SetChecked(Item(IDC_CHECK_LOCK), c.lock);
        SetChecked(Item(IDC_CHECK_RUN), c.run);
        if (c.chosenHot) {
            // -1 searches the list from its top. CB_ERR means that no entry begins with the text;
            // the case would then save another key than it expects, so it stops.
            ASSERT_NE(::SendMessageW(Item(IDC_COMBO_HOT), CB_SELECTSTRING, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(c.chosenHot)),
                      CB_ERR);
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
        // Counted in bytes with the terminating zero: ALT+F3 has 6 characters, so (6 + 1) * 2 =
        // 14.
        EXPECT_EQ(ReadRegistryValue(ProfileKeyPath(), L"Hot")->data.size(), (c.storedHot.size() + 1) * 2);
        EXPECT_TRUE(RegistryValueNames(ProfileKeyPath(L"")).empty()) << "\"Directory\" is never written";
        EXPECT_TRUE(services.messageBoxes.empty());
        CloseDialog();
    }
}

TEST_F(SettingsStoreTest, NothingIsWrittenAtExit)
{
    const struct {
        const char* name;
        bool stored;
        // Posted, not sent: the message waits in the queue until RunModalLoop takes it, so the
        // dialog ends from inside its loop.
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
        // Taken before the dialog opens, so that a write while opening shows as well as one at
        // exit. On a first start it is the empty map.
        const SectionSnapshot before = SnapshotSection();
        OpenDialog();
        // Changed in the form but never saved.
        SetChecked(Item(IDC_CHECK_LOCK), true);
        SetChecked(Item(IDC_CHECK_RUN), true);
        ::SendMessageW(Item(IDC_COMBO_HOT), CB_SELECTSTRING, static_cast<WPARAM>(-1),
                       reinterpret_cast<LPARAM>(L"ALT+F2"));
        ::SetWindowTextW(Item(IDC_EDIT_SPIN), L"9");

        c.end(Window());
        EXPECT_EQ(RunModalLoop(), IDCANCEL);
        CloseDialog();

        EXPECT_EQ(SnapshotSection(), before);
        // Calls to the services do not show in the snapshot, so the ticked Run box needs a check
        // of its own.
        EXPECT_TRUE(services.CallsStartingWith(L"WriteRunValue").empty());
        EXPECT_TRUE(services.CallsStartingWith(L"DeleteRunValue").empty());
    }
}

}  // namespace
