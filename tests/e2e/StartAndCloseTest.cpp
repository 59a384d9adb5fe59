/*
 * Starts the program and checks when its window shows, which actions merely hide it, which end the
 * process, and under which name a renamed copy keeps its settings. The actions are functions that
 * post messages to the window and return before anything has happened, so the tests wait for the
 * window to hide or the process to exit. The hot key tells the two outcomes apart: a hidden
 * program still holds ALT+E, an ended one has freed it.
 */
#include "E2eSupport.h"

#include <functional>
#include <iterator>
#include <ostream>
#include <string>

namespace {

// The argument text is passed as it stands. A single x hides the window just as hide does, while
// blanks alone count as no arguments.
struct StartCase {
    const char* name;
    const wchar_t* arguments;
    bool visible;
};

void PrintTo(const StartCase& c, std::ostream* out)
{
    *out << c.name;
}

class StartVisibilityTest : public QuelmoE2eTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartVisibilityTest, ShowsTheWindowOnlyWithoutArguments)
{
    ASSERT_NO_FATAL_FAILURE(Start(GetParam().arguments));
    if (GetParam().visible) {
        ASSERT_TRUE(Visible());
        // A program that hides its window while painting would pass the first check, so visibility
        // is read again after a repaint.
        ASSERT_TRUE(Repainted(window));
        EXPECT_TRUE(Visible()) << "hidden by a repaint";
        EXPECT_TRUE(WaitUntil([&] { return FocusOfThread(window) == Item(IDOK); }))
            << "the focus is not on the save button";
    } else {
        // The window may still be visible when Start returns, hence the wait. Afterwards its
        // handle must remain valid: hidden, not destroyed.
        EXPECT_TRUE(WaitUntil([&] { return !Visible(); })) << "the window never hid";
        EXPECT_TRUE(::IsWindow(window));
        EXPECT_FALSE(program->Exited());
    }
}

INSTANTIATE_TEST_SUITE_P(Arguments, StartVisibilityTest,
                         ::testing::Values(StartCase{"None", L"", true}, StartCase{"Hide", L"hide", false},
                                           StartCase{"AnyLetter", L"x", false},
                                           StartCase{"OnlyBlanks", L"   ", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// How a person or the shell acts on the visible main window.
struct WindowAction {
    const char* name;
    std::function<void(HWND window)> act;
};

void PrintTo(const WindowAction& c, std::ostream* out)
{
    *out << c.name;
}

// Keystrokes go to the control with the focus, not to the main window, so the messages are posted
// there. The key-up value has a repeat count of 1 and the two top bits set, as for a real release.
void PressEscInFocus(HWND window)
{
    ::PostMessageW(FocusOfThread(window), WM_KEYDOWN, VK_ESCAPE, 1);
    ::PostMessageW(FocusOfThread(window), WM_KEYUP, VK_ESCAPE, 0xC0000001);
}

class HidingActionTest : public QuelmoE2eTest, public ::testing::WithParamInterface<WindowAction> {};

TEST_P(HidingActionTest, HidesAndTheProgramLivesOn)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    GetParam().act(window);
    EXPECT_TRUE(WaitUntil([&] { return !Visible(); })) << "the window stayed visible";
    EXPECT_FALSE(program->Exited());
    EXPECT_GE(ProbeMs(window), 0);
    EXPECT_EQ(AltHotKeyError('E'), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
}

// SC_CLOSE must hide the window, although a WM_CLOSE posted directly ends the program. Default
// handling turns the first into the second, so the program has to catch SC_CLOSE before that.
INSTANTIATE_TEST_SUITE_P(
    Ways, HidingActionTest,
    ::testing::Values(
        WindowAction{"AltF4", [](HWND w) { ::PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        WindowAction{"MinimizeButton", [](HWND w) { ::PostMessageW(::GetDlgItem(w, 1009), BM_CLICK, 0, 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

class EndingActionTest : public QuelmoE2eTest, public ::testing::WithParamInterface<WindowAction> {};

TEST_P(EndingActionTest, EndsTheProgramAndFreesItsHotKey)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // Without this check, a hot key that was never taken would pass as freed at the end.
    ASSERT_EQ(AltHotKeyError('E'), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
    GetParam().act(window);
    ASSERT_TRUE(program->Exited(kPatienceMs)) << "the program is still running";
    EXPECT_EQ(AltHotKeyError('E'), 0u);
    // An ordinary end, through the static destructors, not a fault on the way out.
    EXPECT_EQ(program->ExitCode(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EndingActionTest,
    ::testing::Values(
        WindowAction{"WmClose", [](HWND w) { ::PostMessageW(w, WM_CLOSE, 0, 0); }},
        WindowAction{"ExitButton", [](HWND w) { ::PostMessageW(::GetDlgItem(w, IDCANCEL), BM_CLICK, 0, 0); }},
        WindowAction{"EscKey", PressEscInFocus},
        WindowAction{"TrayExitCommand", [](HWND w) { ::PostMessageW(w, WM_COMMAND, kTrayExitCommand, 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A copy of the program under another file name, in a folder of its own.
class RenamedCopy {
public:
    // A constructor cannot use the ASSERT macros, so a failure just leaves Path() empty, and the
    // tests check that before they start the copy. The process ID in the folder name keeps test
    // processes running at the same time apart.
    explicit RenamedCopy(const wchar_t* fileName)
    {
        wchar_t temp[MAX_PATH + 1] = {};
        const DWORD length = ::GetTempPathW(static_cast<DWORD>(std::size(temp)), temp);
        // A result as large as the buffer or larger is the size needed, not the length of a path
        // that was written.
        if (length == 0 || length >= std::size(temp))
            return;
        m_folder = std::wstring(temp) + L"quelmo-e2e-" + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(m_folder.c_str(), nullptr);
        const std::wstring path = m_folder + L"\\" + fileName;
        // Set only after the copy succeeded, so the destructor waits for a deletion only when
        // there is a file to delete.
        if (::CopyFileW(QuelmoExePath().c_str(), path.c_str(), FALSE))
            m_path = path;
    }
    ~RenamedCopy()
    {
        // The file stays locked for a moment after its process is gone.
        if (!m_path.empty())
            WaitUntil([&] { return ::DeleteFileW(m_path.c_str()) != FALSE; });
        // RemoveDirectoryW removes only an empty folder, so the file has to go first.
        if (!m_folder.empty())
            ::RemoveDirectoryW(m_folder.c_str());
    }
    // A second object with the same paths would delete the file while the first still needs it.
    RenamedCopy(const RenamedCopy&) = delete;
    RenamedCopy& operator=(const RenamedCopy&) = delete;

    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_folder;
    std::wstring m_path;
};

class RenamedProgramTest : public QuelmoE2eTest {
protected:
    // Outlives the program, which the base ends in TearDown.
    RenamedCopy copy{L"Other.exe"};
};

// Nothing is saved from the form here: an ordinary start and end is enough to create the key named
// after the file, Other for Other.exe.
TEST_F(RenamedProgramTest, KeepsItsSettingsUnderItsOwnName)
{
    ASSERT_FALSE(copy.Path().empty()) << "could not copy the program";
    ASSERT_NO_FATAL_FAILURE(Start(L"hide", copy.Path()));
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(program->Exited(kPatienceMs));

    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, ProfileKey(L"Other")));
    // The empty second argument names the whole application key, so even an empty one under the
    // usual name fails.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, ProfileKey(L"Quelmo", L"")));
}

// ALT+F2 is planted under the usual name as a marker. A copy that read it would hold ALT+F2; one
// that looks only under Other finds nothing and takes the default ALT+E.
TEST_F(RenamedProgramTest, DoesNotSeeTheSettingsOfTheOriginalName)
{
    ASSERT_NO_FATAL_FAILURE(WriteText(HKEY_CURRENT_USER, ProfileKey(L"Quelmo"), L"Hot", L"ALT+F2"));
    ASSERT_FALSE(copy.Path().empty()) << "could not copy the program";
    ASSERT_NO_FATAL_FAILURE(Start(L"hide", copy.Path()));

    EXPECT_EQ(AltHotKeyError('E'), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
    EXPECT_EQ(AltHotKeyError(VK_F2), 0u);
}

}  // namespace
