// The start-with-Windows entry: the command it writes, where it writes it and
// removes it, and what the user hears when it cannot; the part alone, the
// application's path choice, and the Save that decides.

#include "QuelmoFixture.h"
#include "monitor/AutoRun.h"
#include "platform/Handles.h"
#include "res/resource.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

namespace {

std::wstring ModulePath()
{
    wchar_t buffer[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    // A path that does not fit is cut and reported with the length MAX_PATH, so that length gives
    // an empty string instead of half a path. A failure reports 0 and gives an empty string as
    // well.
    return std::wstring(buffer, length < MAX_PATH ? length : 0);
}

// The command the tests expect, put together apart from the code under test. The quotes, the two
// blanks and the word add 8 characters to the path, so a path of 252 characters makes a command of
// 260.
std::wstring RunCommand(const std::wstring& path)
{
    return L"\"" + path + L"\"  hide";
}

void SetDirectory(const std::wstring& path)
{
    WriteText(HKEY_CURRENT_USER, ProfileKeyPath(L""), L"Directory", path);
}

// An empty file that exists for as long as the object does.
class ScratchFile {
public:
    // Creates at most the last folder of the path; the folders above it must be there already.
    explicit ScratchFile(std::wstring path)
        : m_path(std::move(path))
    {
        const size_t folderEnd = m_path.rfind(L'\\');
        // A last backslash at index 2 is that of a drive's root, as in C:\a.exe, where there is no
        // folder to create. The folder is remembered only when this call created it, so the
        // destructor leaves alone one that was there before.
        if (folderEnd != std::wstring::npos && folderEnd > 2)
            m_folder = ::CreateDirectoryW(m_path.substr(0, folderEnd).c_str(), nullptr) ? m_path.substr(0, folderEnd) : L"";
        // The handle closes with the constructor while the file stays. Held open with share mode 0
        // it would keep others from opening the file and the destructor from deleting it.
        const UniqueKernelHandle file = OwnFileHandle(::CreateFileW(m_path.c_str(), GENERIC_WRITE, 0, nullptr,
                                                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        // ASSERT_TRUE cannot be used in a constructor, so a failure is recorded here and the test
        // goes on.
        EXPECT_TRUE(file) << "cannot create the scratch file";
    }
    ~ScratchFile()
    {
        ::DeleteFileW(m_path.c_str());
        // After the file, because RemoveDirectoryW takes only an empty folder.
        if (!m_folder.empty())
            ::RemoveDirectoryW(m_folder.c_str());
    }
    // A copy would delete the file while the other object still stands for it.
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

private:
    std::wstring m_path;
    // Empty when there is no folder to remove: it was there before, could not be created, or is a
    // drive's root.
    std::wstring m_folder;
};

// The registry changes among all recorded calls, in order.
std::vector<std::wstring> RunKeyCalls(const RecordingServices& services)
{
    // Removals of Startup apps records are recorded as DeleteValue too, so they are in this list
    // along with those of the entries.
    return services.CallsStartingWith({L"WriteValue ", L"DeleteValue "});
}

// The test program is a 64-bit one: its machine-wide entry is in the 64-bit view.
const std::vector<std::wstring> kWrittenMachineWide = {L"WriteValue HKLM Quelmo", L"DeleteValue HKCU Quelmo",
                                                       L"DeleteValue HKLM/32 Quelmo"};
// The machine-wide write goes to the program's own view, so after it the 64-bit entry is the new
// one and stays, and the other two places are cleared. An entry written for the user makes both
// machine copies superfluous, so both are removed. The lists are compared whole, which fixes the
// order of the calls as well.
const std::vector<std::wstring> kWrittenForTheUser = {L"WriteValue HKLM Quelmo", L"WriteValue HKCU Quelmo",
                                                      L"DeleteValue HKLM/64 Quelmo", L"DeleteValue HKLM/32 Quelmo"};
// With both writes refused no removal follows, so an entry from before stays as it was.
const std::vector<std::wstring> kBothWritesTried = {L"WriteValue HKLM Quelmo", L"WriteValue HKCU Quelmo"};
// The three entries go first, then the three switch records.
const std::vector<std::wstring> kRemovedEverywhere = {
    L"DeleteValue HKLM/64 Quelmo",
    L"DeleteValue HKCU Quelmo",
    L"DeleteValue HKLM/32 Quelmo",
    L"DeleteValue HKLM/64 record Run Quelmo",
    L"DeleteValue HKCU/64 record Run Quelmo",
    L"DeleteValue HKLM/64 record Run32 Quelmo"};

// Where Explorer keeps the Startup apps switches: the user's, the machine key's
// 64-bit view's and its 32-bit view's entries. All in the 64-bit view.
constexpr wchar_t kRecordKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
constexpr wchar_t kRecordKey32[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run32";

// An odd first byte means switched off, as 3 and 0x63 do; an even one means on, as 2 and 6 do. The
// size checks let a case ask for a record that is too short, even an empty one, without a write
// past the vector.
std::vector<std::uint8_t> Record(std::uint8_t state, size_t size = 12)
{
    std::vector<std::uint8_t> bytes(size, 0);
    if (size > 0)
        bytes[0] = state;
    if (size > 4)
        bytes[4] = 0x5a;  // a time of change
    return bytes;
}

// Values the test plants in the prefix's registry, gone again with the object.
class PlantedValues {
public:
    PlantedValues() = default;
    PlantedValues(const PlantedValues&) = delete;
    PlantedValues& operator=(const PlantedValues&) = delete;
    ~PlantedValues()
    {
        // The tests' removals through the recording services leave the registry as it is, so what
        // was planted has to be deleted here by a real call.
        for (const Planted& value : m_values)
            DeleteValue(value.root, value.path, L"Quelmo", value.view);
    }
    // A fatal failure inside a helper ends only that helper, so the callers wrap this one in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void Add(HKEY root, const std::wstring& path, REGSAM view, DWORD type, const std::vector<std::uint8_t>& data)
    {
        // Noted before it is written, so that the destructor tries the value even when the write
        // fails half way.
        m_values.push_back({root, path, view});
        WriteValue(root, path, L"Quelmo", type, data.data(), static_cast<DWORD>(data.size()), view);
    }

private:
    struct Planted {
        HKEY root;
        std::wstring path;
        // HKLM\SOFTWARE exists once for each view, so a value has to be deleted in the view it was
        // written to.
        REGSAM view;
    };
    std::vector<Planted> m_values;
};

using AutoRunPartTest = PartTest;

TEST_F(AutoRunPartTest, EnableWritesOneKeyAndRemovesTheOtherCopyOrTellsTheOwner)
{
    TestWindow owner;
    const struct {
        const char* name;
        // Keyed by the place as the recorded calls name it; a place that is not listed succeeds.
        // The size of the map is also the number of traces expected.
        std::map<std::wstring, LONG> refused;
        std::vector<std::wstring> expectedCalls;
        std::optional<HKEY> writtenUnder;  // nullopt: nothing written, the message
    } cases[] = {
        {"machine-wide", {}, kWrittenMachineWide, HKEY_LOCAL_MACHINE},
        {"machine-wide refused: the user's key", {{L"HKLM", ERROR_ACCESS_DENIED}}, kWrittenForTheUser,
         HKEY_CURRENT_USER},
        {"both refused",
         {{L"HKLM", ERROR_ACCESS_DENIED}, {L"HKCU", ERROR_ACCESS_DENIED}},
         kBothWritesTried,
         std::nullopt},
    };
    const std::wstring program = L"C:\\Program Files\\Quelmo\\Quelmo.exe";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fresh object drops the calls, messages and statuses of the case before, so the
        // statuses have to be set after it.
        services = RecordingServices();
        services.registryWriteStatus = c.refused;

        // The last argument says that the tick is new, which lets Enable turn Startup apps
        // switches back on. No record is planted here, so the expected calls hold no removal of
        // one.
        EXPECT_EQ(CAutoRun(app).Enable(owner.get(), program, true), c.writtenUnder.has_value());
        // Each refused write leaves a trace with its status.
        EXPECT_EQ(services.tracedErrors, std::vector<DWORD>(c.refused.size(), ERROR_ACCESS_DENIED));

        EXPECT_EQ(RunKeyCalls(services), c.expectedCalls);
        if (c.writtenUnder) {
            // Holds the writes that succeeded, not those tried: with HKLM refused two writes are
            // in the calls, but one is here.
            ASSERT_EQ(services.registryWrites.size(), 1u);
            EXPECT_EQ(services.registryWrites[0].root, *c.writtenUnder);
            EXPECT_EQ(services.registryWrites[0].view, 0u) << "the program's own view";
            EXPECT_EQ(services.registryWrites[0].type, static_cast<DWORD>(REG_SZ));
            EXPECT_EQ(services.registryWrites[0].name, L"Quelmo");
            EXPECT_EQ(services.registryWrites[0].Text(), RunCommand(program));
            EXPECT_TRUE(services.messageBoxes.empty());
        } else {
            ExpectMessageBoxes(services, 1, L"Failed to set at startup", app.m_strAppName, owner.get());
        }
    }
}

TEST_F(AutoRunPartTest, DisableRemovesFromBothMachineViewsAndTheUsersKeyAndTellsWhenOneStays)
{
    TestWindow owner;
    const struct {
        const char* name;
        // What each removal answers, by place; a place that is not listed succeeds.
        std::map<std::wstring, LONG> statuses;
        bool removed;
    } cases[] = {
        {"all removed", {}, true},
        {"nothing was there", {{L"HKLM/64", ERROR_FILE_NOT_FOUND}, {L"HKLM/32", ERROR_FILE_NOT_FOUND},
                               {L"HKCU", ERROR_FILE_NOT_FOUND}}, true},
        {"machine-wide entry of an elevated run stays", {{L"HKLM/32", ERROR_ACCESS_DENIED}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services = RecordingServices();
        services.registryDeleteStatus = c.statuses;

        EXPECT_EQ(CAutoRun(app).Disable(owner.get()), c.removed);
        // ERROR_FILE_NOT_FOUND means that the entry is gone, which is what Disable wants, so it
        // leaves no trace and brings no message. A refusal in one place is enough for a trace, a
        // message and the result false.
        EXPECT_EQ(services.tracedErrors, c.removed ? std::vector<DWORD>{} : std::vector<DWORD>{ERROR_ACCESS_DENIED});

        EXPECT_EQ(RunKeyCalls(services), kRemovedEverywhere) << "every place is tried";
        ExpectMessageBoxes(services, c.removed ? 0 : 1, L"Failed to remove from startup", app.m_strAppName, owner.get());
    }
}

TEST_F(AutoRunPartTest, ATickTurnsBackOnEveryStartupAppsSwitchThatIsOff)
{
    TestWindow owner;
    // A record is removed when its first byte is odd or its size is not 12. So 8 bytes that begin
    // with 2 are removed although 2 alone would mean on, while a good record with 2 or 6 stays
    // untouched.
    const struct {
        const char* name;
        std::vector<std::uint8_t> record;
        bool removed;
    } cases[] = {
        {"enabled", Record(2), false},
        {"enabled, another even state", Record(6), false},
        {"disabled", Record(3), true},
        {"disabled, another odd state", Record(0x63), true},
        {"not the 12 bytes Windows writes", Record(2, 8), true},
        {"empty", Record(2, 0), true},
    };
    const std::wstring program = L"C:\\Program Files\\Quelmo\\Quelmo.exe";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlantedValues planted;
        ASSERT_NO_FATAL_FAILURE(planted.Add(HKEY_CURRENT_USER, kRecordKey, KEY_WOW64_64KEY, REG_BINARY, c.record));
        ASSERT_NO_FATAL_FAILURE(planted.Add(HKEY_LOCAL_MACHINE, kRecordKey, KEY_WOW64_64KEY, REG_BINARY, c.record));
        ASSERT_NO_FATAL_FAILURE(planted.Add(HKEY_LOCAL_MACHINE, kRecordKey32, KEY_WOW64_64KEY, REG_BINARY, c.record));
        // The records are planted once for both rounds. They are still there in the second one,
        // because the recorded removals do not reach the registry.
        for (const bool machineRefused : {false, true}) {
            SCOPED_TRACE(machineRefused ? "written for the user" : "written machine-wide");
            services = RecordingServices();
            if (machineRefused)
                services.registryWriteStatus[L"HKLM"] = ERROR_ACCESS_DENIED;

            EXPECT_TRUE(CAutoRun(app).Enable(owner.get(), program, true));
            const std::vector<std::wstring> expected =
                c.removed ? std::vector<std::wstring>{L"DeleteValue HKLM/64 record Run Quelmo",
                                                      L"DeleteValue HKLM/64 record Run32 Quelmo",
                                                      L"DeleteValue HKCU/64 record Run Quelmo"}
                          : std::vector<std::wstring>{};
            // The machine's removals and the user's are compared apart, which leaves their order
            // against each other open: it may differ with the key that was written. The first two
            // of the expected list are the machine's. An empty list is split at offset 0 and gives
            // two empty halves.
            EXPECT_EQ(services.CallsStartingWith(L"DeleteValue HKLM/64 record"),
                      std::vector<std::wstring>(expected.begin(), expected.begin() + (c.removed ? 2 : 0)));
            EXPECT_EQ(services.CallsStartingWith(L"DeleteValue HKCU/64 record"),
                      std::vector<std::wstring>(expected.begin() + (c.removed ? 2 : 0), expected.end()));
        }
    }
}

TEST_F(AutoRunPartTest, AnEntryThatItsOwnStartupAppsSwitchKeepsOffIsRefused)
{
    TestWindow owner;
    const std::wstring program = L"C:\\Program Files\\Quelmo\\Quelmo.exe";
    // Each case plants a switch that is off, which cannot be removed.
    const struct {
        const char* name;
        bool machineRefused;  // the entry then goes to the user's key
        HKEY switchRoot;
        // Used twice: as the place whose removal is refused, and behind DeleteValue as the call to
        // look for.
        const wchar_t* switchPlace;  // as the removal is recorded
        bool made;
    } cases[] = {
        {"written machine-wide, its switch stays off", false, HKEY_LOCAL_MACHINE, L"HKLM/64 record Run", false},
        {"written for the user, its switch stays off", true, HKEY_CURRENT_USER, L"HKCU/64 record Run", false},
        // A switch without an entry beside it starts nothing.
        {"written machine-wide, the user's switch stays off", false, HKEY_CURRENT_USER, L"HKCU/64 record Run", true},
        {"written for the user, the machine's switch stays off", true, HKEY_LOCAL_MACHINE, L"HKLM/64 record Run",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlantedValues planted;
        ASSERT_NO_FATAL_FAILURE(planted.Add(c.switchRoot, kRecordKey, KEY_WOW64_64KEY, REG_BINARY, Record(3)));
        services = RecordingServices();
        if (c.machineRefused)
            services.registryWriteStatus[L"HKLM"] = ERROR_ACCESS_DENIED;
        services.registryDeleteStatus[c.switchPlace] = ERROR_ACCESS_DENIED;

        // A switch that stays off counts only when it belongs to the key that was written. HKLM
        // written with the HKLM switch stuck gives false; HKLM written with the user's switch
        // stuck gives true.
        EXPECT_EQ(CAutoRun(app).Enable(owner.get(), program, true), c.made);

        // The entry is written in each case, before the switch proves to be stuck; the failure
        // shows in the result and the message, not in a missing write.
        ASSERT_EQ(services.registryWrites.size(), 1u);
        EXPECT_EQ(services.registryWrites[0].root, c.machineRefused ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE);
        // As a prefix this would match a Run32 removal as well, but no Run32 record is planted, so
        // one call is what must be found.
        EXPECT_EQ(services.CallsStartingWith(std::wstring(L"DeleteValue ") + c.switchPlace).size(), 1u)
            << "the switch is not tried";
        // The refused removal leaves its trace even in the cases where Enable succeeds.
        EXPECT_NE(std::find(services.tracedCalls.begin(), services.tracedCalls.end(), "Startup record removal"),
                  services.tracedCalls.end());
        ExpectMessageBoxes(services, c.made ? 0 : 1, L"Failed to set at startup", app.m_strAppName, owner.get());
    }
}

// A user without rights to HKLM can neither rewrite nor remove what an elevated run left there. If
// that entry is readable, starts this program and is not stuck switched off, Enable makes do with
// it. Otherwise it writes an entry for the user, although the machine's stays.
TEST_F(AutoRunPartTest, AMachineEntryOfAnElevatedRunThatStartsThisProgramIsTheOneEntry)
{
    TestWindow owner;
    const std::wstring program = L"C:\\Program Files\\Quelmo\\Quelmo.exe";
    const struct {
        const char* name;
        REGSAM view;
        // Compared without regard to case, as Windows compares file names; a path to another
        // folder is another program even when the file name is the same.
        std::wstring stored;
        std::optional<std::vector<std::uint8_t>> record;  // of that entry
        LONG recordRemoval;                               // what removing it answers
        LONG entryRead;                                   // what reading the entry answers
        bool kept;  // the machine entry is the one: no entry for the user
    } cases[] = {
        {"this program, 64-bit view", KEY_WOW64_64KEY, RunCommand(program), std::nullopt, ERROR_SUCCESS,
         ERROR_SUCCESS, true},
        {"this program in another case, 32-bit view", KEY_WOW64_32KEY,
         L"\"C:\\PROGRAM FILES\\quelmo\\QUELMO.EXE\"  hide", std::nullopt, ERROR_SUCCESS, ERROR_SUCCESS, true},
        {"this program, switched off where the user may switch it on", KEY_WOW64_64KEY, RunCommand(program),
         Record(3), ERROR_SUCCESS, ERROR_SUCCESS, true},
        {"this program, switched off for good", KEY_WOW64_32KEY, RunCommand(program), Record(3),
         ERROR_ACCESS_DENIED, ERROR_SUCCESS, false},
        {"another program", KEY_WOW64_64KEY, RunCommand(L"C:\\Tools\\Quelmo.exe"), std::nullopt, ERROR_SUCCESS,
         ERROR_SUCCESS, false},
        // Whatever the refused read left in the buffer says nothing.
        {"this program, but its read is refused", KEY_WOW64_64KEY, RunCommand(program), std::nullopt, ERROR_SUCCESS,
         ERROR_ACCESS_DENIED, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlantedValues planted;
        ASSERT_NO_FATAL_FAILURE(
            planted.Add(HKEY_LOCAL_MACHINE, kRunKeyPath, c.view, REG_SZ, TextBytes(c.stored)));
        if (c.record) {
            // The view of the entry chooses the name of the record key, Run32 for the 32-bit view
            // and Run for the 64-bit one. The record itself lies in the 64-bit view for both.
            ASSERT_NO_FATAL_FAILURE(planted.Add(HKEY_LOCAL_MACHINE, c.view == KEY_WOW64_32KEY ? kRecordKey32 : kRecordKey,
                                                KEY_WOW64_64KEY, REG_BINARY, *c.record));
        }
        services = RecordingServices();
        // This user may change no machine-wide key.
        services.registryWriteStatus[L"HKLM"] = ERROR_ACCESS_DENIED;
        // An entry and its record are two places with statuses of their own, so the entry can be
        // fixed while its switch may still be turned on.
        services.registryDeleteStatus = {{L"HKLM/64", ERROR_ACCESS_DENIED}, {L"HKLM/32", ERROR_ACCESS_DENIED},
                                         {L"HKLM/64 record Run", c.recordRemoval},
                                         {L"HKLM/64 record Run32", c.recordRemoval}};
        // The planted text would match, so only the failed read can lead Enable to write the
        // user's entry here.
        if (c.entryRead != ERROR_SUCCESS)
            services.registryReadStatus[c.view == KEY_WOW64_32KEY ? L"HKLM/32" : L"HKLM/64"] = c.entryRead;

        // True in every case, by the entry that is kept or by the one written for the user; the
        // checks below tell which.
        EXPECT_TRUE(CAutoRun(app).Enable(owner.get(), program, true));
        EXPECT_TRUE(services.messageBoxes.empty());
        if (c.kept) {
            EXPECT_TRUE(services.registryWrites.empty()) << "a second entry would start a second copy";
            // The copies elsewhere go: the user's, and the other view's where this user may.
            const std::vector<std::wstring> others =
                c.view == KEY_WOW64_64KEY
                    ? std::vector<std::wstring>{L"DeleteValue HKCU Quelmo", L"DeleteValue HKLM/32 Quelmo"}
                    : std::vector<std::wstring>{L"DeleteValue HKLM/64 Quelmo", L"DeleteValue HKCU Quelmo"};
            // The full texts leave out the removals of records. The kept entry's own removal must
            // not be among these calls, while the other machine view is tried although its removal
            // is refused here.
            EXPECT_EQ(services.CallsStartingWith(
                          {L"DeleteValue HKLM/64 Quelmo", L"DeleteValue HKCU Quelmo", L"DeleteValue HKLM/32 Quelmo"}),
                      others);
        } else {
            ASSERT_EQ(services.registryWrites.size(), 1u);
            EXPECT_EQ(services.registryWrites[0].root, HKEY_CURRENT_USER);
            // The machine entry could not be removed: a trace says so.
            EXPECT_NE(std::find(services.tracedCalls.begin(), services.tracedCalls.end(), "Run value removal"),
                      services.tracedCalls.end());
        }
    }
}

TEST_F(AutoRunPartTest, AMachineEntryCountsOnlyAsTextAndWhateverItsLengthUpToTheLongestCommand)
{
    TestWindow owner;
    const struct {
        const char* name;
        DWORD type;
        // The length of the path alone. The command around it is 8 longer: 244 gives 252 and 252
        // gives 260.
        size_t pathChars;
        bool kept;
    } cases[] = {
        {"text", REG_SZ, 30, true},
        {"text with references", REG_EXPAND_SZ, 30, true},
        // The same bytes as another type: Windows starts nothing from it.
        {"binary", REG_BINARY, 30, false},
        {"a list of texts", REG_MULTI_SZ, 30, false},
        {"a command of 252 characters", REG_SZ, 244, true},
        {"the longest command, 260 characters", REG_SZ, 252, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The drive and the extension take 7 characters, and the q's fill up the rest.
        const std::wstring program = L"C:\\" + std::wstring(c.pathChars - 7, L'q') + L".exe";
        ASSERT_EQ(program.size(), c.pathChars);
        PlantedValues planted;
        // The bytes are the matching command in each case, so the type and the length are all that
        // can make a difference.
        ASSERT_NO_FATAL_FAILURE(
            planted.Add(HKEY_LOCAL_MACHINE, kRunKeyPath, KEY_WOW64_64KEY, c.type, TextBytes(RunCommand(program))));
        services = RecordingServices();
        services.registryWriteStatus[L"HKLM"] = ERROR_ACCESS_DENIED;
        // With both removals refused the planted entry cannot be replaced, so Enable has to judge
        // whether it counts.
        services.registryDeleteStatus = {{L"HKLM/64", ERROR_ACCESS_DENIED}, {L"HKLM/32", ERROR_ACCESS_DENIED}};

        // True either way; whether a write was recorded is what tells a kept entry from an ignored
        // one.
        EXPECT_TRUE(CAutoRun(app).Enable(owner.get(), program, true));
        // A second entry for the user would start the program twice at sign-in.
        EXPECT_EQ(services.registryWrites.empty(), c.kept);
    }
}

TEST_F(AutoRunPartTest, TheStartupAppsSwitchesSayWhetherWindowsWillStartTheEntryThereIs)
{
    const std::wstring command = RunCommand(L"C:\\Program Files\\Quelmo\\Quelmo.exe");
    // One start-up entry together with its switch; either part can be left out.
    struct Planted {
        HKEY root;
        // The view of the entry. 0 will do for the user's Run key, which both views share.
        REGSAM view;
        const wchar_t* recordKey;
        // REG_NONE plants no entry, so that a record can stand alone.
        DWORD type;
        std::optional<std::uint8_t> record;  // nullopt: no record
    };
    // The answer is true when there is an entry and none that Windows would start. A missing
    // record counts as on. One entry with 3 beside another with 2 still starts the program, so
    // that is false; a record without an entry, or beside a binary value, counts for nothing.
    const struct {
        const char* name;
        std::vector<Planted> entries;
        bool switchedOff;
    } cases[] = {
        {"no entry", {}, false},
        {"the user's entry, no record", {{HKEY_CURRENT_USER, 0, kRecordKey, REG_SZ, std::nullopt}}, false},
        {"the user's entry, switched on", {{HKEY_CURRENT_USER, 0, kRecordKey, REG_SZ, 2}}, false},
        {"the user's entry, switched off", {{HKEY_CURRENT_USER, 0, kRecordKey, REG_SZ, 3}}, true},
        {"the machine's 32-bit entry, switched off",
         {{HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, kRecordKey32, REG_SZ, 3}}, true},
        {"one switched off, another that starts",
         {{HKEY_CURRENT_USER, 0, kRecordKey, REG_SZ, 3}, {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, kRecordKey, REG_SZ, 2}},
         false},
        {"a record off beside no entry", {{HKEY_CURRENT_USER, 0, kRecordKey, REG_NONE, 3}}, false},
        {"a binary value is no entry", {{HKEY_CURRENT_USER, 0, kRecordKey, REG_BINARY, 3}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlantedValues planted;
        for (const Planted& entry : c.entries) {
            if (entry.type != REG_NONE) {
                ASSERT_NO_FATAL_FAILURE(planted.Add(entry.root, kRunKeyPath, entry.view, entry.type, TextBytes(command)));
            }
            if (entry.record) {
                ASSERT_NO_FATAL_FAILURE(
                    planted.Add(entry.root, entry.recordKey, KEY_WOW64_64KEY, REG_BINARY, Record(*entry.record)));
            }
        }
        services = RecordingServices();
        EXPECT_EQ(CAutoRun(app).SwitchedOff(), c.switchedOff);
        EXPECT_TRUE(RunKeyCalls(services).empty()) << "only looked at";
    }
}

TEST_F(AutoRunPartTest, ATickThatIsNotNewKeepsTheSwitchesAsTheUserSetThem)
{
    TestWindow owner;
    PlantedValues planted;
    // Both places are off from the start, so whichever key is written, the switch of the new entry
    // is an off one.
    ASSERT_NO_FATAL_FAILURE(planted.Add(HKEY_LOCAL_MACHINE, kRecordKey, KEY_WOW64_64KEY, REG_BINARY, Record(3)));
    ASSERT_NO_FATAL_FAILURE(planted.Add(HKEY_CURRENT_USER, kRecordKey, KEY_WOW64_64KEY, REG_BINARY, Record(3)));
    for (const bool machineRefused : {false, true}) {
        SCOPED_TRACE(machineRefused ? "written for the user" : "written machine-wide");
        services = RecordingServices();
        if (machineRefused)
            services.registryWriteStatus[L"HKLM"] = ERROR_ACCESS_DENIED;
        // The last argument says that the tick is not new. The switches are then left alone, and
        // one that is off is no reason to fail, whereas with a new tick a switch that stays off
        // makes Enable return false.
        EXPECT_TRUE(CAutoRun(app).Enable(owner.get(), L"C:\\Program Files\\Quelmo\\Quelmo.exe", false));
        EXPECT_EQ(services.registryWrites.size(), 1u);
        EXPECT_EQ(services.CallsStartingWith(L"DeleteValue HKLM/64 record"), std::vector<std::wstring>{});
        EXPECT_EQ(services.CallsStartingWith(L"DeleteValue HKCU/64 record"), std::vector<std::wstring>{});
        EXPECT_TRUE(services.messageBoxes.empty()) << "the user's own switch is no failure";
    }
}

using AutoRunTest = QuelmoTest;

TEST_F(AutoRunTest, TheCommandQuotesTheExecutableOrAnExistingStoredDirectoryAndAddsHide)
{
    // An empty path would turn the expected commands into a pair of quotes with nothing between
    // them.
    ASSERT_FALSE(ModulePath().empty());
    wchar_t temp[MAX_PATH] = {};
    ASSERT_GT(::GetTempPathW(MAX_PATH, temp), 0u);
    // GetTempPathW ends its path with a backslash, so the name can follow directly. The folder
    // that ScratchFile makes for this file also serves as the stored path of the case with a
    // folder.
    const std::wstring withBlanks = std::wstring(temp) + L"Quelmo test dir\\Quelmo.exe";
    // 3 + 245 + 4 = 252 characters, which the command brings to 260, the most that is accepted.
    // One more makes 253 and a command of 261, which is refused.
    const std::wstring longest = L"C:\\" + std::wstring(245, L'a') + L".exe";  // 252 characters
    const std::wstring tooLong = L"C:\\" + std::wstring(246, L'a') + L".exe";
    // The objects are built in place, since the class can be neither copied nor moved. They have
    // to outlive the loop, because a stored path whose file is missing is passed over for the
    // running executable.
    const ScratchFile files[] = {ScratchFile(withBlanks), ScratchFile(longest), ScratchFile(tooLong)};
    const struct {
        const char* name;
        std::optional<std::wstring> directory;
        std::optional<std::wstring> command;  // nullopt: refused with the message
    } cases[] = {
        {"no Directory: the running executable", std::nullopt, RunCommand(ModulePath())},
        {"empty Directory: the running executable", L"", RunCommand(ModulePath())},
        {"existing file with blanks, unchanged", withBlanks, RunCommand(withBlanks)},
        {"existing file of 252 characters fills the whole command", longest, RunCommand(longest)},
        {"existing file of 253 characters", tooLong, std::nullopt},
        // A folder starts nothing either.
        {"an existing folder: the running executable", std::wstring(temp) + L"Quelmo test dir",
         RunCommand(ModulePath())},
        // Such an entry would start nothing at every sign-in.
        {"missing file: the running executable", L"C:\\Program Files\\Quelmo\\Missing.exe", RunCommand(ModulePath())},
        {"no full path: the running executable", L"tools\\q.exe ", RunCommand(ModulePath())},
        {"a double quote, which no file name has: the running executable", L"C:\\a\" b\\Quelmo.exe",
         RunCommand(ModulePath())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the case that has no Directory would find the one stored by the case
        // before.
        DeleteProfile();
        if (c.directory)
            SetDirectory(*c.directory);
        // After the profile is prepared, so that the calls, writes and messages looked at below
        // are those of SetAutoRun alone.
        services = RecordingServices();

        const bool written = theApp.SetAutoRun(true);

        EXPECT_EQ(written, c.command.has_value());
        if (c.command) {
            ASSERT_EQ(services.registryWrites.size(), 1u);
            EXPECT_EQ(services.registryWrites[0].root, HKEY_LOCAL_MACHINE);
            EXPECT_EQ(services.registryWrites[0].name, L"Quelmo");
            EXPECT_EQ(services.registryWrites[0].Text(), *c.command);
            EXPECT_TRUE(services.messageBoxes.empty());
        } else {
            EXPECT_TRUE(RunKeyCalls(services).empty()) << "a command that does not fit is never written";
            // SetAutoRun is called without a window here, so the message has no owner.
            ExpectMessageBoxes(services, 1, L"Failed to set at startup", theApp.m_strAppName, nullptr);
        }
    }
    EXPECT_EQ(RunCommand(longest).size(), 260u);
}

TEST_F(AutoRunTest, APathOfNCharactersIsWrittenAsNPlusNineWideCharacters)
{
    ASSERT_TRUE(theApp.SetAutoRun(true));
    ASSERT_EQ(services.registryWrites.size(), 1u);
    // One recorded write serves twice: its size and text are checked first, then the same bytes go
    // through the real registry calls.
    const RegistryWrite write = services.registryWrites[0];
    const size_t n = ModulePath().size();
    EXPECT_EQ(write.type, static_cast<DWORD>(REG_SZ));
    // n for the path, 8 for what the command adds and 1 for the closing zero, two bytes each: a
    // path of 20 characters gives (20 + 9) * 2 = 58 bytes.
    ASSERT_EQ(write.data.size(), (n + 9) * 2) << "the text and its closing zero";
    EXPECT_EQ(write.data[write.data.size() - 2], 0);
    EXPECT_EQ(write.data[write.data.size() - 1], 0);
    EXPECT_EQ(write.Text().size(), n + 8);

    // What the real calls do with those bytes, in a Run key of the test's own
    // user under a name of its own.
    const std::wstring runKey = kRunKeyPath;
    const wchar_t name[] = L"QuelmoWineTestEntry";
    // The real write never creates the key; a fresh prefix may lack it.
    HKEY created = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, runKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &created, nullptr),
              ERROR_SUCCESS);
    // Takes over the raw handle at once, so that the key is closed even when a later ASSERT leaves
    // the test.
    const UniqueKey createdKey(created);
    Win32Services real;
    ASSERT_EQ(real.WriteRegistryValue(HKEY_CURRENT_USER, 0, kRunKeyPath, name, write.type, write.data.data(),
                                      static_cast<DWORD>(write.data.size())),
              ERROR_SUCCESS);
    // Read here but checked after the removal below: an ASSERT that failed at this point would
    // leave the value behind in the Run key.
    const auto stored = ReadValue(HKEY_CURRENT_USER, runKey, name);
    // Read back into a buffer one byte short of it, then into one that holds it.
    std::vector<std::uint8_t> readBack(write.data.size(), 0xcc);
    // One byte less than the value needs, which must give an error and not a text without its end.
    DWORD size = static_cast<DWORD>(readBack.size() - 1);
    EXPECT_EQ(real.ReadRegistryValue(HKEY_CURRENT_USER, 0, kRunKeyPath, name, nullptr, readBack.data(), size), ERROR_MORE_DATA);
    // The size goes in as the room in the buffer and may come back changed, so it is set again
    // before the second read.
    size = static_cast<DWORD>(readBack.size());
    EXPECT_EQ(real.ReadRegistryValue(HKEY_CURRENT_USER, 0, kRunKeyPath, name, nullptr, readBack.data(), size), ERROR_SUCCESS);
    EXPECT_EQ(size, readBack.size());
    // The buffer was filled with 0xcc, so a closing zero that had not been read would show up
    // here.
    EXPECT_EQ(readBack, write.data);
    EXPECT_EQ(real.DeleteRegistryValue(HKEY_CURRENT_USER, 0, kRunKeyPath, name), ERROR_SUCCESS);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(stored->data, write.data);
    EXPECT_FALSE(ReadValue(HKEY_CURRENT_USER, runKey, name)) << "the real removal deletes the value";
    EXPECT_EQ(real.DeleteRegistryValue(HKEY_CURRENT_USER, 0, kRunKeyPath, name), ERROR_FILE_NOT_FOUND)
        << "gone already: nothing to remove";
}

TEST_F(AutoRunTest, EverySaveWritesOrRemovesTheEntryByTheRunChoice)
{
    const struct {
        const char* name;
        bool run;
        std::map<std::wstring, LONG> refusedWrites;
        // By place, as the recorded removals name it. It covers entries and switch records alike,
        // which lets one case refuse a record and another an entry.
        std::map<std::wstring, LONG> refusedDeletes;
        std::vector<std::wstring> callsPerSave;
        const wchar_t* message;  // nullptr: none
        bool runAfter;           // stored and shown once the save is over
        bool machineSwitchOff;   // a Startup apps switch that is off, of the machine-wide entry
    } cases[] = {
        {"on", true, {}, {}, kWrittenMachineWide, nullptr, true, false},
        {"off: removed everywhere, silently", false, {}, {}, kRemovedEverywhere, nullptr, false, false},
        // The box and the profile then say what Windows will do.
        {"on, both refused: told, and the choice goes back to off",
         true,
         {{L"HKLM", ERROR_ACCESS_DENIED}, {L"HKCU", ERROR_ACCESS_DENIED}},
         {},
         kBothWritesTried,
         L"Failed to set at startup",
         false,
         false},
        {"on, the entry's own switch stays off: told, and the choice goes back to off",
         true,
         {},
         {{L"HKLM/64 record Run", ERROR_ACCESS_DENIED}},
         {L"WriteValue HKLM Quelmo", L"DeleteValue HKCU Quelmo", L"DeleteValue HKLM/32 Quelmo",
          L"DeleteValue HKLM/64 record Run Quelmo"},
         L"Failed to set at startup",
         false,
         true},
        {"off, a machine-wide entry stays: told, and the choice goes back to on",
         false,
         {},
         {{L"HKLM/64", ERROR_ACCESS_DENIED}},
         kRemovedEverywhere,
         L"Failed to remove from startup",
         true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteProfile();
        PlantedValues planted;
        // The refused removal of a record comes into play only when there is a record that is off;
        // without one the save would succeed.
        if (c.machineSwitchOff) {
            ASSERT_NO_FATAL_FAILURE(planted.Add(HKEY_LOCAL_MACHINE, kRecordKey, KEY_WOW64_64KEY, REG_BINARY, Record(3)));
        }
        // Both maps are set in every case, the empty ones too, so no refusal is left over from the
        // case before.
        services.registryWriteStatus = c.refusedWrites;
        services.registryDeleteStatus = c.refusedDeletes;
        OpenDialog();
        SetChecked(IDC_CHECK_RUN, c.run);
        // Drops what opening the dialog recorded but keeps the statuses, which a fresh
        // RecordingServices would lose.
        services.calls.clear();
        services.registryWrites.clear();
        services.messageBoxes.clear();

        Command(IDOK);

        // In the case with the stuck switch the calls end with the refused removal: the entry just
        // written is not taken back.
        EXPECT_EQ(RunKeyCalls(services), c.callsPerSave);
        if (c.message)
            ExpectMessageBoxes(services, 1, c.message, theApp.m_strAppName, Window());
        else
            EXPECT_TRUE(services.messageBoxes.empty());
        // The default 7 is neither 0 nor 1, so a value that was not stored fails in both cases.
        EXPECT_EQ(theApp.GetProfileInt(L"Property", L"Run", 7), c.runAfter ? 1u : 0u);
        EXPECT_EQ(CheckState(IDC_CHECK_RUN), c.runAfter ? BST_CHECKED : BST_UNCHECKED);
        // With both writes refused there is nothing to look at; elsewhere every entry written must
        // start the running executable, since no Directory is stored.
        for (const RegistryWrite& write : services.registryWrites)
            EXPECT_EQ(write.Text(), RunCommand(ModulePath()));

        // After a message the box has gone back to the other choice, so a second save would not
        // repeat the first.
        if (!c.message) {
            // Every save does it again, whatever the entry is now.
            services.calls.clear();
            Command(IDOK);
            EXPECT_EQ(RunKeyCalls(services), c.callsPerSave) << "second save";
        }
        CloseDialog();
    }
}

}  // namespace

namespace {

// The box says what Windows will do, as Task Manager's Startup apps has it, and
// only a tick that the user makes anew overrides a switch turned off there.
TEST_F(AutoRunTest, TheBoxFollowsStartupAppsAndOnlyANewTickSwitchesTheEntryOnAgain)
{
    const std::wstring command = RunCommand(ModulePath());
    PlantedValues planted;
    ASSERT_NO_FATAL_FAILURE(planted.Add(HKEY_CURRENT_USER, kRunKeyPath, 0, REG_SZ, TextBytes(command)));
    // The stored choice is on and the entry is there, so only the switch can make the box come up
    // unticked.
    SetProfileDword(L"Run", 1);
    // Stands for a change made in Windows: it overwrites the real record without the recording
    // services. 12 is the size that Record gives by default and has to agree with it.
    const auto switchOff = [&] {
        WriteValue(HKEY_CURRENT_USER, kRecordKey, L"Quelmo", REG_BINARY, Record(3).data(), 12, KEY_WOW64_64KEY);
    };
    const auto switchOn = [&] {
        WriteValue(HKEY_CURRENT_USER, kRecordKey, L"Quelmo", REG_BINARY, Record(2).data(), 12, KEY_WOW64_64KEY);
    };
    // A left click on the tray icon, as the window is told of it. Each time it is shown this way,
    // the box is set from the switches as they are then.
    const auto showFromTray = [&] {
        ::SendMessageW(Window(), WM_TRAY_NOTIFY, 0, WM_LBUTTONDOWN);
        Pump();
    };
    // Looks at the calls since the last clear, so the calls have to be cleared before each save
    // that is to be judged alone.
    const auto recordRemovals = [&] { return services.CallsStartingWith(L"DeleteValue HKCU/64 record"); };
    ASSERT_NO_FATAL_FAILURE(switchOff());
    // Writes the same record again, this time through planted, which deletes it at the end. The
    // later switches change this one value and need no cleaning up of their own.
    ASSERT_NO_FATAL_FAILURE(planted.Add(HKEY_CURRENT_USER, kRecordKey, KEY_WOW64_64KEY, REG_BINARY, Record(3)));

    // Loaded: Windows will not start it, so the box does not say it will.
    OpenDialog();
    EXPECT_EQ(CheckState(IDC_CHECK_RUN), BST_UNCHECKED);

    // Switched on again in Windows while hidden: shown again, ticked.
    Command(IDC_BUTTON_MINIMIZE);
    switchOn();
    showFromTray();
    EXPECT_EQ(CheckState(IDC_CHECK_RUN), BST_CHECKED);

    // Switched off while the window shows it ticked; a save that leaves the box
    // as it was keeps that switch.
    switchOff();
    services.calls.clear();
    Command(IDOK);
    // The save keeps the entry up to date even though the switch stays off: only the record is
    // left alone.
    EXPECT_EQ(services.registryWrites.size(), 1u) << "the entry as today";
    EXPECT_EQ(recordRemovals(), std::vector<std::wstring>{});
    EXPECT_TRUE(services.messageBoxes.empty());

    // Shown again: unticked. The user ticks it anew and saves: switched on.
    showFromTray();
    EXPECT_EQ(CheckState(IDC_CHECK_RUN), BST_UNCHECKED);
    // The box was shown unticked, and against that this tick is new; before the save above it was
    // shown ticked, so the same state was not.
    SetChecked(IDC_CHECK_RUN, true);
    services.calls.clear();
    Command(IDOK);
    EXPECT_EQ(recordRemovals(), std::vector<std::wstring>{L"DeleteValue HKCU/64 record Run Quelmo"});
    EXPECT_EQ(theApp.GetProfileInt(L"Property", L"Run", 7), 1u);

    // A save right after, the box as it was saved: that tick is not new.
    services.calls.clear();
    // The recorded removal did not reach the registry, so the real record is still off. This save
    // would remove it again if it took the tick for a new one.
    Command(IDOK);
    EXPECT_EQ(recordRemovals(), std::vector<std::wstring>{}) << "saved ticked, saved ticked again";
    CloseDialog();
}

// Shown unticked only because Startup apps keeps the entry off: a save of the
// delay alone changes nothing about start-up, even where the entry is one that
// could not be removed; only an untick by the user removes it.
TEST_F(AutoRunTest, ASaveThatLeavesTheBoxUntickedAsWindowsHadItChangesNothingAboutStartUp)
{
    // In both cases the entry and its switch lie under the same root, and the switch is off.
    const struct {
        const char* name;
        HKEY root;
        const wchar_t* refusedDelete;  // a place whose removal is refused, or none
    } cases[] = {
        {"the user's entry", HKEY_CURRENT_USER, nullptr},
        {"a machine-wide entry of an elevated run", HKEY_LOCAL_MACHINE, L"HKLM/64"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteProfile();
        PlantedValues planted;
        // The machine entry goes to the 64-bit view, whose switch is under kRecordKey, just as the
        // user's is. One record key therefore serves both cases.
        ASSERT_NO_FATAL_FAILURE(planted.Add(c.root, kRunKeyPath, c.root == HKEY_LOCAL_MACHINE ? KEY_WOW64_64KEY : 0,
                                            REG_SZ, TextBytes(RunCommand(ModulePath()))));
        ASSERT_NO_FATAL_FAILURE(planted.Add(c.root, kRecordKey, KEY_WOW64_64KEY, REG_BINARY, Record(3)));
        SetProfileDword(L"Run", 1);
        // A save that tried the removal after all would meet this refusal, bring a message and set
        // the choice back. The statuses are not reset between cases, so the case with a refusal
        // has to stay the last one.
        if (c.refusedDelete)
            services.registryDeleteStatus = {{c.refusedDelete, ERROR_ACCESS_DENIED}};
        OpenDialog();
        // The saves below mean something only when the box starts unticked while the stored choice
        // is 1.
        ASSERT_EQ(CheckState(IDC_CHECK_RUN), BST_UNCHECKED);
        ::SetWindowTextW(Item(IDC_EDIT_SPIN), L"7");
        // From here on the calls are not cleared again, so the last check covers every save of the
        // case.
        services.calls.clear();

        Command(IDOK);
        // Shows that the save went through; without it the empty list below would prove nothing.
        EXPECT_EQ(StoredDword(L"Spin"), 7u);
        EXPECT_EQ(RunKeyCalls(services), std::vector<std::wstring>{}) << "start-up changed";
        // The profile keeps the user's choice while the box shows what Windows will do, so the two
        // may differ. Storing 0 here would lose that choice.
        EXPECT_EQ(StoredDword(L"Run"), 1u);
        EXPECT_TRUE(services.messageBoxes.empty());
        EXPECT_EQ(CheckState(IDC_CHECK_RUN), BST_UNCHECKED);

        // Saved again: still nothing. Then the user ticks and unticks it: still
        // as shown. Only an untick of a box shown ticked removes the entry.
        Command(IDOK);
        SetChecked(IDC_CHECK_RUN, true);
        // No save lies between the two clicks. What counts is the state at the save against the
        // one shown, not whether the box was touched.
        SetChecked(IDC_CHECK_RUN, false);
        Command(IDOK);
        EXPECT_EQ(RunKeyCalls(services), std::vector<std::wstring>{});
        EXPECT_EQ(StoredDword(L"Run"), 1u);
        CloseDialog();
    }
}

}  // namespace
