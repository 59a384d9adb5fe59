// The start-with-Windows entry: the command it writes, where it writes it,
// and what the user hears when it cannot.

#include "QuelmoFixture.h"
#include "platform/Handles.h"
#include "res/resource.h"

#include <map>

namespace {

using AutoRunTest = QuelmoTest;

std::wstring ModulePath()
{
    wchar_t buffer[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return std::wstring(buffer, length < MAX_PATH ? length : 0);
}

std::wstring RunCommand(const std::wstring& path)
{
    return L"\"" + path + L"\"  hide";
}

void SetDirectory(const std::wstring& path)
{
    SetRegistryValue(ProfileKeyPath(L""), L"Directory", REG_SZ, path.c_str(),
                     static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
}

// The Run-key calls among all recorded ones, in order.
std::vector<std::wstring> RunKeyCalls(const RecordingServices& services)
{
    return services.CallsStartingWith({L"WriteRunValue ", L"DeleteRunValue "});
}

void ExpectFailureMessages(const RecordingServices& services, size_t count, HWND owner)
{
    ASSERT_EQ(services.messageBoxes.size(), count);
    for (const MessageBoxCall& shown : services.messageBoxes) {
        EXPECT_EQ(shown.text, L"Failed to set at startup");
        EXPECT_EQ(shown.caption, theApp.m_strAppName);
        EXPECT_EQ(shown.type, static_cast<UINT>(MB_OK));
        EXPECT_EQ(shown.owner, owner);
    }
}

TEST_F(AutoRunTest, TheCommandQuotesTheExecutableOrTheStoredDirectoryAndAddsHide)
{
    ASSERT_FALSE(ModulePath().empty());
    const std::wstring longest = L"C:\\" + std::wstring(245, L'a') + L".exe";  // 252 characters
    const struct {
        const char* name;
        std::optional<std::wstring> directory;
        std::optional<std::wstring> command;  // nullopt: refused with the message
    } cases[] = {
        {"no Directory: the running executable", std::nullopt, RunCommand(ModulePath())},
        {"empty Directory: the running executable", L"", RunCommand(ModulePath())},
        {"Directory with blanks, unchanged", L"C:\\Program Files\\Quelmo\\Quelmo.exe",
         L"\"C:\\Program Files\\Quelmo\\Quelmo.exe\"  hide"},
        {"Directory that is no full path, unchanged", L"tools\\q.exe ", L"\"tools\\q.exe \"  hide"},
        {"Directory of 252 characters fills the whole command", longest, RunCommand(longest)},
        {"Directory of 253 characters", longest + L"x", std::nullopt},
        {"Directory holding a double quote", L"C:\\a\" b\\Quelmo.exe", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteProfile();
        if (c.directory)
            SetDirectory(*c.directory);
        services.calls.clear();
        services.runWrites.clear();
        services.messageBoxes.clear();

        const bool written = theApp.SetAutoRun();

        EXPECT_EQ(written, c.command.has_value());
        if (c.command) {
            ASSERT_EQ(services.runWrites.size(), 1u);
            EXPECT_EQ(services.runWrites[0].root, HKEY_LOCAL_MACHINE);
            EXPECT_EQ(services.runWrites[0].name, L"Quelmo");
            EXPECT_EQ(services.runWrites[0].command, *c.command);
            EXPECT_TRUE(services.messageBoxes.empty());
        } else {
            EXPECT_TRUE(RunKeyCalls(services).empty()) << "a command that does not fit is never written";
            ExpectFailureMessages(services, 1, nullptr);
        }
    }
    EXPECT_EQ(RunCommand(longest).size(), 260u);
}

TEST_F(AutoRunTest, APathOfNCharactersIsWrittenAsNPlusNineWideCharacters)
{
    ASSERT_TRUE(theApp.SetAutoRun());
    ASSERT_EQ(services.runWrites.size(), 1u);
    const std::wstring command = services.runWrites[0].command;
    const size_t n = ModulePath().size();
    EXPECT_EQ(command.size(), n + 8);

    // What the real call stores for that text, in a Run key of the test's own
    // user under a name of its own.
    const std::wstring runKey = kRunKeyPath;
    const std::wstring name = L"QuelmoWineTestEntry";
    // The real write never creates the key; a fresh prefix may lack it.
    HKEY created = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, runKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &created, nullptr),
              ERROR_SUCCESS);
    const UniqueKey createdKey(created);
    Win32Services real;
    ASSERT_EQ(real.WriteRunValue(HKEY_CURRENT_USER, kRunKeyPath, name, command), ERROR_SUCCESS);
    const auto stored = ReadRegistryValue(runKey, name);
    real.DeleteRunValue(HKEY_CURRENT_USER, kRunKeyPath, name);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, static_cast<DWORD>(REG_SZ));
    ASSERT_EQ(stored->data.size(), (n + 9) * 2);
    EXPECT_EQ(stored->data[stored->data.size() - 2], 0);
    EXPECT_EQ(stored->data[stored->data.size() - 1], 0);
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(stored->data.data()), n + 8), command);
    EXPECT_FALSE(ReadRegistryValue(runKey, name)) << "the real removal deletes the value";
    real.DeleteRunValue(HKEY_CURRENT_USER, kRunKeyPath, name);  // gone already: silently nothing
}

TEST_F(AutoRunTest, ARefusedMachineWideWriteFallsBackToTheUsersRunKey)
{
    const struct {
        const char* name;
        std::map<HKEY, LONG> refused;
        std::vector<std::wstring> expectedCalls;
        std::optional<HKEY> writtenUnder;  // nullopt: nothing written, the message
    } cases[] = {
        {"both writable", {}, {L"WriteRunValue HKLM Quelmo"}, HKEY_LOCAL_MACHINE},
        {"machine-wide refused",
         {{HKEY_LOCAL_MACHINE, ERROR_ACCESS_DENIED}},
         {L"WriteRunValue HKLM Quelmo", L"WriteRunValue HKCU Quelmo"},
         HKEY_CURRENT_USER},
        {"both refused",
         {{HKEY_LOCAL_MACHINE, ERROR_ACCESS_DENIED}, {HKEY_CURRENT_USER, ERROR_ACCESS_DENIED}},
         {L"WriteRunValue HKLM Quelmo", L"WriteRunValue HKCU Quelmo"},
         std::nullopt},
        {"no Run key for the user either",
         {{HKEY_LOCAL_MACHINE, ERROR_ACCESS_DENIED}, {HKEY_CURRENT_USER, ERROR_FILE_NOT_FOUND}},
         {L"WriteRunValue HKLM Quelmo", L"WriteRunValue HKCU Quelmo"},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.calls.clear();
        services.runWrites.clear();
        services.messageBoxes.clear();
        services.runWriteStatus = c.refused;

        EXPECT_EQ(theApp.SetAutoRun(), c.writtenUnder.has_value());

        EXPECT_EQ(RunKeyCalls(services), c.expectedCalls);
        if (c.writtenUnder) {
            ASSERT_EQ(services.runWrites.size(), 1u);
            EXPECT_EQ(services.runWrites[0].root, *c.writtenUnder);
            EXPECT_EQ(services.runWrites[0].command, RunCommand(ModulePath()));
            EXPECT_TRUE(services.messageBoxes.empty());
        } else {
            EXPECT_TRUE(services.runWrites.empty());
            ExpectFailureMessages(services, 1, nullptr);
        }
    }
}

TEST_F(AutoRunTest, EverySaveWritesOrRemovesTheEntryByTheRunChoice)
{
    const struct {
        const char* name;
        bool run;
        std::map<HKEY, LONG> refused;
        std::vector<std::wstring> callsPerSave;
        size_t messagesPerSave;  // the failure message
    } cases[] = {
        {"on", true, {}, {L"WriteRunValue HKLM Quelmo"}, 0},
        {"off: removed from both keys, silently", false, {}, {L"DeleteRunValue HKLM Quelmo", L"DeleteRunValue HKCU Quelmo"}, 0},
        {"on, both refused: the message at every save",
         true,
         {{HKEY_LOCAL_MACHINE, ERROR_ACCESS_DENIED}, {HKEY_CURRENT_USER, ERROR_ACCESS_DENIED}},
         {L"WriteRunValue HKLM Quelmo", L"WriteRunValue HKCU Quelmo"},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteProfile();
        services.runWriteStatus = c.refused;
        OpenDialog();
        ::SendMessageW(Item(IDC_CHECK_RUN), BM_SETCHECK, c.run ? BST_CHECKED : BST_UNCHECKED, 0);
        services.calls.clear();
        services.runWrites.clear();
        services.messageBoxes.clear();

        std::vector<std::wstring> expected;
        for (int save = 1; save <= 2; ++save) {
            SCOPED_TRACE(testing::Message() << "save " << save);
            Command(IDOK);
            expected.insert(expected.end(), c.callsPerSave.begin(), c.callsPerSave.end());
            EXPECT_EQ(RunKeyCalls(services), expected);
            ExpectFailureMessages(services, c.messagesPerSave * save, Window());
            // The choice is stored and kept in the form whether or not the entry could be written.
            EXPECT_EQ(theApp.GetProfileInt(L"Property", L"Run", 7), c.run ? 1u : 0u);
            EXPECT_EQ(::SendMessageW(Item(IDC_CHECK_RUN), BM_GETCHECK, 0, 0), c.run ? BST_CHECKED : BST_UNCHECKED);
        }
        for (const RunValueWrite& write : services.runWrites)
            EXPECT_EQ(write.command, RunCommand(ModulePath()));
        CloseDialog();
    }
}

}  // namespace
