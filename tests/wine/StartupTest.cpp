// The whole start-up: the command line decides whether the window may show.

#include "QuelmoFixture.h"
#include "platform/Handles.h"

#include <objbase.h>

namespace {

struct StartupSeen {
    bool windowVisible = false;
    BOOL showFlag = FALSE;
};

StartupSeen* g_seen = nullptr;  // the timer callback's only way back to the test

void CALLBACK LookThenClose(HWND, UINT, UINT_PTR timer, DWORD)
{
    ::KillTimer(nullptr, timer);
    if (!theApp.m_pMainWnd)
        return;
    HWND window = theApp.m_pMainWnd->GetSafeHwnd();
    g_seen->windowVisible = ::IsWindowVisible(window) != FALSE;
    g_seen->showFlag = theApp.m_bShowWindow;
    ::PostMessageW(window, WM_CLOSE, 0, 0);
}

struct ApartmentSeen {
    bool looked = false;
    HRESULT query = E_FAIL;
    APTTYPE type = APTTYPE_CURRENT;
};

ApartmentSeen* g_apartment = nullptr;

// Wine's input-method support puts a thread with a shown window into an apartment
// of its own, and takes it out when the window goes; when the main window is made
// only the program's own apartment can be there. (Entering one makes a hidden
// window of COM's own first, so the first window of all is too early.)
LRESULT CALLBACK LookAtTheMainWindow(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
    if (code == HCBT_CREATEWND && g_apartment && !g_apartment->looked && create->lpcs->lpszClass == WC_DIALOG) {
        g_apartment->looked = true;
        APTTYPEQUALIFIER qualifier{};
        g_apartment->query = ::CoGetApartmentType(&g_apartment->type, &qualifier);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

class StartupTest : public QuelmoTest {
protected:
    void TearDown() override
    {
        theApp.InitFromModule(::GetModuleHandleW(nullptr), ::GetCommandLineW());
        QuelmoTest::TearDown();
    }
};

TEST_F(StartupTest, AnyArgumentStartsHiddenAndOnlyNoneShowsTheWindow)
{
    const struct {
        const wchar_t* commandLine;
        bool shown;
    } cases[] = {
        {L"Quelmo.exe", true},
        {L"Quelmo.exe   ", true},
        {L"\"C:\\Program Files\\Quelmo\\Quelmo.exe\"", true},
        {L"\"C:\\Program Files\\Quelmo\\Quelmo.exe\"  ", true},
        {L"Quelmo.exe hide", false},
        {L"Quelmo.exe x", false},
        {L"\"C:\\Program Files\\Quelmo\\Quelmo.exe\"  hide", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "command line: " << std::string(c.commandLine, c.commandLine + wcslen(c.commandLine)));
        theApp.InitFromModule(::GetModuleHandleW(nullptr), c.commandLine);
        StartupSeen seen;
        g_seen = &seen;
        // Late enough for the first paint to have run.
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 300, &LookThenClose);
        EXPECT_FALSE(theApp.InitInstance());
        ::KillTimer(nullptr, timer);
        g_seen = nullptr;
        EXPECT_EQ(seen.showFlag != FALSE, c.shown);
        EXPECT_EQ(seen.windowVisible, c.shown);
        EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    }
}

TEST_F(StartupTest, TheWindowIsMadeInASingleThreadedApartmentLeftWhenTheProgramEnds)
{
    APTTYPE before{};
    APTTYPEQUALIFIER qualifier{};
    ASSERT_EQ(::CoGetApartmentType(&before, &qualifier), CO_E_NOTINITIALIZED) << "the test thread is in COM already";

    theApp.InitFromModule(::GetModuleHandleW(nullptr), L"Quelmo.exe hide");
    ApartmentSeen apartment;
    g_apartment = &apartment;
    StartupSeen seen;
    g_seen = &seen;
    {
        const UniqueHandle<HHOOK, &::UnhookWindowsHookEx> hook(
            ::SetWindowsHookExW(WH_CBT, &LookAtTheMainWindow, nullptr, ::GetCurrentThreadId()));
        ASSERT_TRUE(hook);
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 300, &LookThenClose);
        EXPECT_FALSE(theApp.InitInstance());
        ::KillTimer(nullptr, timer);
    }
    g_seen = nullptr;
    g_apartment = nullptr;

    // The shell's calls from the window's thread need a single-threaded apartment.
    ASSERT_TRUE(apartment.looked) << "no dialog was made";
    ASSERT_EQ(apartment.query, S_OK) << "no apartment when the window was made";
    EXPECT_TRUE(apartment.type == APTTYPE_MAINSTA || apartment.type == APTTYPE_STA) << "apartment " << apartment.type;
    // Left once the program is over: entering it again is a first entry.
    const HRESULT again = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    EXPECT_EQ(again, S_OK);
    if (SUCCEEDED(again))
        ::CoUninitialize();
}

TEST_F(StartupTest, TheApplicationIsNamedAfterTheExecutable)
{
    EXPECT_EQ(theApp.m_strAppName, L"quelmo_wine_tests");
}

}  // namespace
