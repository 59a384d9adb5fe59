// The whole start-up: the command line decides whether the window may show.

#include "QuelmoFixture.h"

#include <objbase.h>

namespace {

struct StartupSeen {
    bool windowVisible = false;
    BOOL showFlag = FALSE;
    HRESULT apartmentQuery = E_FAIL;
    APTTYPE apartment = APTTYPE_CURRENT;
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
    APTTYPEQUALIFIER qualifier{};
    g_seen->apartmentQuery = ::CoGetApartmentType(&g_seen->apartment, &qualifier);
    ::PostMessageW(window, WM_CLOSE, 0, 0);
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

TEST_F(StartupTest, TheWindowRunsInASingleThreadedApartmentLeftWhenTheProgramEnds)
{
    APTTYPE before{};
    APTTYPEQUALIFIER qualifier{};
    ASSERT_EQ(::CoGetApartmentType(&before, &qualifier), CO_E_NOTINITIALIZED) << "the test thread is in COM already";

    theApp.InitFromModule(::GetModuleHandleW(nullptr), L"Quelmo.exe hide");
    StartupSeen seen;
    g_seen = &seen;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 300, &LookThenClose);
    EXPECT_FALSE(theApp.InitInstance());
    ::KillTimer(nullptr, timer);
    g_seen = nullptr;

    // The shell's calls from the window's thread need a single-threaded apartment.
    ASSERT_EQ(seen.apartmentQuery, S_OK) << "no apartment while the window ran";
    EXPECT_TRUE(seen.apartment == APTTYPE_MAINSTA || seen.apartment == APTTYPE_STA) << "apartment " << seen.apartment;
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
