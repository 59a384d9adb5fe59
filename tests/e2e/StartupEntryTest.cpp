// The start-with-Windows box as the user ticks and unticks it, and the Run
// entries Windows then finds.
#include "E2eSupport.h"

#include <cstdint>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kFolderVariable[] = L"QUELMO_E2E_FOLDER";

// The test program's own file: one that exists and is not the program under test.
std::wstring ThisProgram()
{
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    return std::wstring(path, length);
}

std::wstring FolderOf(const std::wstring& path)
{
    return path.substr(0, path.find_last_of(L'\\'));
}

std::wstring FileNameOf(const std::wstring& path)
{
    return path.substr(path.find_last_of(L'\\') + 1);
}

class StartupEntryTest : public QuelmoFormTest {
protected:
    std::optional<std::wstring> MachineEntry() const
    {
        return ReadText(HKEY_LOCAL_MACHINE, kRunKey, L"Quelmo", QuelmoRegistryView());
    }
    void TickRunAndSave()
    {
        ASSERT_NO_FATAL_FAILURE(Start());
        Tick(kCheckRun);
        PressSave();
        ASSERT_TRUE(WaitUntil([&] { return !Visible(); })) << "save did not hide the window";
        EXPECT_EQ(MessageBoxWindow(), nullptr);
        EXPECT_EQ(StoredDword(L"Run"), 1u);
    }
};

// "Directory" under the program's key, as an installer may leave it.
struct DirectoryCase {
    const char* name;
    DWORD type;
    std::vector<std::uint8_t> data;
    bool usesThisProgram;  // else the running program's own path
};

void PrintTo(const DirectoryCase& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<DirectoryCase> DirectoryCases()
{
    const std::wstring other = ThisProgram();
    const std::wstring viaVariable = L"%" + std::wstring(kFolderVariable) + L"%\\" + FileNameOf(other);
    const DWORD number = 5;
    const auto* numberBytes = reinterpret_cast<const std::uint8_t*>(&number);
    std::vector<std::uint8_t> padded = TextBytes(other);
    padded.resize(padded.size() + 4 * sizeof(wchar_t));
    return {
        {"Number", REG_DWORD, {numberBytes, numberBytes + sizeof number}, false},
        {"MissingFile", REG_SZ, TextBytes(FolderOf(other) + L"\\NoSuchProgram.exe"), false},
        {"TextAfterAZero", REG_SZ, TextBytes(other + std::wstring(1, L'\0') + L"x"), false},
        {"ZerosAfterTheText", REG_SZ, padded, true},
        {"ExistingFile", REG_SZ, TextBytes(other), true},
        {"ExpandedVariable", REG_EXPAND_SZ, TextBytes(viaVariable), true},
        // Plain text is taken as it is: no file has that name.
        {"VariableInPlainText", REG_SZ, TextBytes(viaVariable), false},
    };
}

class DirectoryEntryTest : public StartupEntryTest, public ::testing::WithParamInterface<DirectoryCase> {};

TEST_P(DirectoryEntryTest, RunEntryNamesTheStoredFileOnlyWhenItIsOne)
{
    const DirectoryCase& directory = GetParam();
    // The program inherits this process's environment.
    ASSERT_TRUE(::SetEnvironmentVariableW(kFolderVariable, FolderOf(ThisProgram()).c_str()));
    ASSERT_NO_FATAL_FAILURE(WriteValue(HKEY_CURRENT_USER, ProfileKey(L"Quelmo", L""), L"Directory", directory.type,
                                       directory.data.data(), static_cast<DWORD>(directory.data.size())));
    ASSERT_NO_FATAL_FAILURE(TickRunAndSave());

    const std::wstring expected = directory.usesThisProgram ? ThisProgram() : QuelmoExePath();
    EXPECT_EQ(MachineEntry(), L"\"" + expected + L"\"  hide");
}

INSTANTIATE_TEST_SUITE_P(StoredValues, DirectoryEntryTest, ::testing::ValuesIn(DirectoryCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupEntryTest, UntickingRemovesTheEntriesOfBothMachineViewsAndTheUser)
{
    const std::wstring planted = L"\"C:\\Old\\Quelmo.exe\"  hide";
    for (const RunPlace& place : kRunPlaces)
        ASSERT_NO_FATAL_FAILURE(WriteText(place.root, kRunKey, L"Quelmo", planted, place.view));
    ASSERT_NO_FATAL_FAILURE(StoreSetting(L"Run", 1u));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(Checked(kCheckRun));

    SetCheck(kCheckRun, false);
    PressSave();
    ASSERT_TRUE(WaitUntil([&] { return !Visible(); })) << "save did not hide the window";
    EXPECT_EQ(MessageBoxWindow(), nullptr);
    EXPECT_EQ(StoredDword(L"Run"), 0u);
    for (const RunPlace& place : kRunPlaces)
        EXPECT_FALSE(ReadValue(place.root, kRunKey, L"Quelmo", place.view).has_value())
            << "an entry stayed in view 0x" << std::hex << place.view;
}

// A Startup apps switch turned off, as Task Manager leaves it: 3, then the time.
const std::vector<std::uint8_t> kDisabledRecord = {3, 0, 0, 0, 0xd4, 0x0d, 0x43, 0x8d, 0xc8, 0x3b, 0xd9, 0x01};

// Whether a Startup apps record may keep its entry from starting. Windows writes
// 2 as the first byte of a switch that is on and 3 of one that is off (an odd one
// is off): a record left behind passes only when it says 2. No record: the entry starts.
bool RecordDisables(const RunPlace& place)
{
    const auto record = ReadValue(place.root, StartupRecordKey(place), L"Quelmo", KEY_WOW64_64KEY);
    return record && (record->data.empty() || record->data[0] != 2);
}

TEST_F(StartupEntryTest, TickingLeavesOneEntryThatNoStartupAppsSwitchHoldsBack)
{
    const std::wstring planted = L"\"C:\\Old\\Quelmo.exe\"  hide";
    for (const RunPlace& place : kRunPlaces) {
        ASSERT_NO_FATAL_FAILURE(WriteText(place.root, kRunKey, L"Quelmo", planted, place.view));
        ASSERT_NO_FATAL_FAILURE(WriteValue(place.root, StartupRecordKey(place), L"Quelmo", REG_BINARY,
                                           kDisabledRecord.data(), static_cast<DWORD>(kDisabledRecord.size()),
                                           KEY_WOW64_64KEY));
    }
    ASSERT_NO_FATAL_FAILURE(TickRunAndSave());

    // Wine grants the rights to write the machine-wide key: the entry is there, in
    // the program's own view, and nowhere else.
    const std::wstring expected = L"\"" + QuelmoExePath() + L"\"  hide";
    for (const RunPlace& place : kRunPlaces) {
        SCOPED_TRACE(place.root == HKEY_CURRENT_USER ? "the user's key" : place.view == KEY_WOW64_32KEY ? "32-bit view"
                                                                                                         : "64-bit view");
        const bool own = place.root == HKEY_LOCAL_MACHINE && place.view == QuelmoRegistryView();
        EXPECT_EQ(ReadText(place.root, kRunKey, L"Quelmo", place.view),
                  own ? std::optional<std::wstring>(expected) : std::nullopt);
        EXPECT_FALSE(RecordDisables(place)) << "a switch in Startup apps still holds the entry back";
    }

    // Unticked, the switches go with the entry: switches turned off while the
    // window shows it ticked (shown unticked, a save would leave them).
    PostTray(WM_LBUTTONDOWN);
    ASSERT_TRUE(WaitUntil([&] { return Visible(); }));
    ASSERT_TRUE(Checked(kCheckRun));
    for (const RunPlace& place : kRunPlaces)
        ASSERT_NO_FATAL_FAILURE(WriteValue(place.root, StartupRecordKey(place), L"Quelmo", REG_BINARY,
                                           kDisabledRecord.data(), static_cast<DWORD>(kDisabledRecord.size()),
                                           KEY_WOW64_64KEY));
    SetCheck(kCheckRun, false);
    PressSave();
    ASSERT_TRUE(WaitUntil([&] { return !Visible(); })) << "save did not hide the window";
    for (const RunPlace& place : kRunPlaces) {
        EXPECT_FALSE(ReadValue(place.root, kRunKey, L"Quelmo", place.view).has_value());
        EXPECT_FALSE(ReadValue(place.root, StartupRecordKey(place), L"Quelmo", KEY_WOW64_64KEY).has_value())
            << "a Startup apps record stayed";
    }
}

// The box says what Windows will do, as Startup apps has it: an entry switched
// off there starts nothing, and a save that leaves the box as it was keeps that.
class StartupAppsBoxTest : public StartupEntryTest {
protected:
    const RunPlace kUser = {HKEY_CURRENT_USER, 0};
    void PlantUserEntry()
    {
        ASSERT_NO_FATAL_FAILURE(
            WriteText(HKEY_CURRENT_USER, kRunKey, L"Quelmo", L"\"" + QuelmoExePath() + L"\"  hide"));
        ASSERT_NO_FATAL_FAILURE(StoreSetting(L"Run", 1u));
    }
    void SwitchOff(const RunPlace& place)
    {
        ASSERT_NO_FATAL_FAILURE(WriteValue(place.root, StartupRecordKey(place), L"Quelmo", REG_BINARY,
                                           kDisabledRecord.data(), static_cast<DWORD>(kDisabledRecord.size()),
                                           KEY_WOW64_64KEY));
    }
    void ShowFromTray()
    {
        PostTray(WM_LBUTTONDOWN);
        ASSERT_TRUE(WaitUntil([&] { return Visible(); }));
    }
};

TEST_F(StartupAppsBoxTest, AnEntrySwitchedOffInStartupAppsShowsUnticked)
{
    ASSERT_NO_FATAL_FAILURE(PlantUserEntry());
    ASSERT_NO_FATAL_FAILURE(SwitchOff(kUser));
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_FALSE(Checked(kCheckRun)) << "Windows will not start it";
    EXPECT_EQ(StoredDword(L"Run"), 1u) << "only looked at";
}

TEST_F(StartupAppsBoxTest, SwitchedOffWhileRunningHiddenShowsUntickedOnceShown)
{
    ASSERT_NO_FATAL_FAILURE(PlantUserEntry());
    ASSERT_NO_FATAL_FAILURE(Start(L"hide"));
    ASSERT_NO_FATAL_FAILURE(SwitchOff(kUser));
    ASSERT_NO_FATAL_FAILURE(ShowFromTray());
    EXPECT_FALSE(Checked(kCheckRun));
}

TEST_F(StartupAppsBoxTest, ASaveThatLeavesTheBoxAsItWasKeepsTheSwitchTheUserTurnedOff)
{
    ASSERT_NO_FATAL_FAILURE(TickRunAndSave());
    const RunPlace own = {HKEY_LOCAL_MACHINE, QuelmoRegistryView()};
    ASSERT_TRUE(MachineEntry().has_value());
    ASSERT_NO_FATAL_FAILURE(ShowFromTray());
    ASSERT_TRUE(Checked(kCheckRun));

    // Task Manager switches it off while the window shows it ticked.
    ASSERT_NO_FATAL_FAILURE(SwitchOff(own));
    Type(L"7");
    PressSave();
    ASSERT_TRUE(WaitUntil([&] { return !Visible(); })) << "save did not hide the window";
    EXPECT_EQ(MessageBoxWindow(), nullptr);
    EXPECT_EQ(StoredDword(L"Spin"), 7u);
    EXPECT_TRUE(RecordDisables(own)) << "the save switched the entry on again";
    EXPECT_TRUE(MachineEntry().has_value());
}

TEST_F(StartupAppsBoxTest, ASaveOfTheDelayWithTheBoxShownUntickedByStartupAppsLeavesStartUpAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(PlantUserEntry());
    ASSERT_NO_FATAL_FAILURE(SwitchOff(kUser));
    const auto entry = ReadValue(HKEY_CURRENT_USER, kRunKey, L"Quelmo");
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_FALSE(Checked(kCheckRun));

    Type(L"7");
    PressSave();
    ASSERT_TRUE(WaitUntil([&] { return !Visible(); })) << "save did not hide the window";
    EXPECT_EQ(MessageBoxWindow(), nullptr);
    EXPECT_EQ(StoredDword(L"Spin"), 7u);
    EXPECT_EQ(StoredDword(L"Run"), 1u) << "\"Run\" changed";
    const auto entryAfter = ReadValue(HKEY_CURRENT_USER, kRunKey, L"Quelmo");
    ASSERT_TRUE(entryAfter.has_value()) << "the entry was removed";
    EXPECT_EQ(entryAfter->data, entry->data);
    const auto record = ReadValue(HKEY_CURRENT_USER, kStartupApprovedKey, L"Quelmo", KEY_WOW64_64KEY);
    ASSERT_TRUE(record.has_value()) << "the Startup apps record was removed";
    EXPECT_EQ(record->data, kDisabledRecord);
}

}  // namespace
