/*
 * Prepares each test of the main window and cleans up after it: SetUp clears the profile and puts
 * the recording services into theApp, OpenDialog makes the window on demand, and TearDown undoes
 * this in reverse. The profile helpers go straight to the registry under theApp's name, so stored
 * values can be set and checked without the program's own profile code. The functions ending in
 * Call build the very strings that RecordingServices logs, so the wording on both sides must
 * change together. Code tested without the main window uses PartTest's separate context and
 * TestWindow.
 */
#include "QuelmoFixture.h"

#include <cstddef>
#include <cstring>

#include "platform/WindowInfo.h"
#include "res/resource.h"

// The name is taken from theApp on each call, so the profile helpers below follow it if it
// changes.
std::wstring ProfileKeyPath(const std::wstring& section)
{
    return ProfileKey(theApp.m_strAppName, section);
}

void DeleteProfile()
{
    DeleteKeyTree(HKEY_CURRENT_USER, ProfileKeyPath(L""));
}

// Type and bytes are stored as given, so a test can leave values that the program itself would not
// write.
void SetProfileValue(const std::wstring& name, DWORD type, const void* data, DWORD size)
{
    WriteValue(HKEY_CURRENT_USER, ProfileKeyPath(), name, type, data, size);
}

void SetProfileDword(const std::wstring& name, DWORD value)
{
    WriteDword(HKEY_CURRENT_USER, ProfileKeyPath(), name, value);
}

void SetProfileText(const std::wstring& name, const std::wstring& text)
{
    WriteText(HKEY_CURRENT_USER, ProfileKeyPath(), name, text);
}

std::optional<DWORD> StoredDword(const std::wstring& name)
{
    return ReadDword(HKEY_CURRENT_USER, ProfileKeyPath(), name);
}

std::optional<std::wstring> StoredText(const std::wstring& name)
{
    return ReadText(HKEY_CURRENT_USER, ProfileKeyPath(), name);
}

std::wstring WindowText(HWND window)
{
    return WindowTextOf(window);
}

std::wstring HandleText(HWND window)
{
    return std::to_wstring(reinterpret_cast<UINT_PTR>(window));
}

void ExpectMessageBoxes(const RecordingServices& services, size_t count, const std::wstring& text,
                        const std::wstring& caption, HWND owner)
{
    // A wrong count returns from this helper only; the caller carries on unless it checks for
    // fatal failures.
    ASSERT_EQ(services.messageBoxes.size(), count);
    for (const MessageBoxCall& shown : services.messageBoxes) {
        EXPECT_EQ(shown.text, text);
        EXPECT_EQ(shown.caption, caption);
        EXPECT_EQ(shown.type, static_cast<UINT>(MB_OK));
        EXPECT_EQ(shown.owner, owner);
    }
}

std::wstring UnregisterCall(HWND window)
{
    return L"UnregisterHotKey " + HandleText(window) + L" 0";
}

std::wstring RegisterCall(HWND window, unsigned virtualKey)
{
    // The modifiers are 0x0001 + 0x4000 = 16385, so F2 (0x71) gives "RegisterHotKey <window> 0
    // 16385 113".
    return L"RegisterHotKey " + HandleText(window) + L" 0 " + std::to_wstring(kHotKeyModifiers) + L" " +
           std::to_wstring(virtualKey);
}

std::wstring RegisterSessionCall(HWND window)
{
    return L"RegisterSession " + HandleText(window);
}

std::wstring UnregisterSessionCall(HWND window)
{
    return L"UnregisterSession " + HandleText(window);
}

PowerSetting::PowerSetting(DWORD state, const GUID& setting)
{
    header()->PowerSetting = setting;
    header()->DataLength = sizeof state;
    // Data is declared as a single byte, so the four bytes of the state are copied by offset into
    // the larger buffer instead of being assigned to the member.
    std::memcpy(bytes + offsetof(POWERBROADCAST_SETTING, Data), &state, sizeof state);
}

std::wstring RegisterDisplayCall(HWND window)
{
    return L"RegisterPowerSetting display " + HandleText(window);
}

std::wstring UnregisterDisplayCall(HWND window)
{
    // The window's number fits here because RecordingServices hands out the window handle itself
    // as the registration.
    return L"UnregisterPowerNotification " + HandleText(window);
}

// ---- a plain window ----

namespace {
constexpr wchar_t kTestWindowClass[] = L"QuelmoTestWindow";
}

TestWindow::TestWindow()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &TestWindow::Proc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kTestWindowClass;
    ::RegisterClassW(&windowClass);  // already there after the first window: fine
    // Passing this as the creation parameter lets Proc find the object from WM_NCCREATE on;
    // messages sent before that go unrecorded.
    m_window = ::CreateWindowExW(0, kTestWindowClass, L"test", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                 windowClass.hInstance, this);
}

TestWindow::~TestWindow()
{
    // m_window is already null if the code under test destroyed the window. Otherwise the messages
    // of this destruction are still recorded, as the members outlive the destructor's body.
    if (m_window && ::IsWindow(m_window))
        ::DestroyWindow(m_window);
}

std::vector<WPARAM> TestWindow::CommandsReceived() const
{
    std::vector<WPARAM> commands;
    for (const MSG& message : received)
        if (message.message == WM_COMMAND)
            commands.push_back(message.wParam);
    return commands;
}

LRESULT CALLBACK TestWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    if (auto* self = reinterpret_cast<TestWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) {
        self->received.push_back(MSG{window, message, wParam, lParam, 0, {}});
        // WM_NCDESTROY is the last message a window gets. Cutting the link both ways keeps Proc
        // from reaching an object that is gone and the destructor from destroying the window
        // twice.
        if (message == WM_NCDESTROY) {
            self->m_window = nullptr;
            ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        }
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

void PumpThread()
{
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

PartTest::PartTest()
{
    app.m_hInstance = ::GetModuleHandleW(nullptr);
    app.m_strAppName = L"QuelmoPartTest";
    // Only this context gets the services; theApp is left alone. services is declared before app,
    // so it outlives it.
    app.SetServices(&services);
}

// ---- the main window ----

void QuelmoTest::SetUp()
{
    DeleteProfile();
    theApp.SetServices(&services);
    theApp.m_bShowWindow = TRUE;
}

void QuelmoTest::TearDown()
{
    // The window goes first, so that calls it makes while closing still reach the recorder. theApp
    // must then let go of services, which dies with this fixture.
    CloseDialog();
    theApp.SetServices(nullptr);
    DeleteProfile();
}

CQuelmoDlg& QuelmoTest::OpenDialog()
{
    dialog = std::make_unique<CQuelmoDlg>();
    // Set before Create, so code that runs during creation already finds the main window.
    theApp.m_pMainWnd = dialog.get();
    EXPECT_TRUE(dialog->Create());
    Pump();
    return *dialog;
}

void QuelmoTest::CloseDialog()
{
    // Does nothing when no dialog is open, so a test may close it before TearDown does.
    dialog.reset();
    theApp.m_pMainWnd = nullptr;
    Pump();
}

void QuelmoTest::Pump()
{
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // A message that the dialog has handled, such as a Tab key, must not be dispatched again.
        // Window() is asked each time because a message may close the window.
        if (Window() && ::IsDialogMessageW(Window(), &message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

bool QuelmoTest::ChooseHotKey(const wchar_t* name) const
{
    // -1 starts the search at the first item. Only the beginning has to match, so a short name can
    // pick a longer one that stands earlier in the list.
    return ::SendMessageW(Item(IDC_COMBO_HOT), CB_SELECTSTRING, static_cast<WPARAM>(-1),
                          reinterpret_cast<LPARAM>(name)) != CB_ERR;
}

std::optional<DWORD> QuelmoTest::DelayWaited()
{
    // This is a real run: it adds to the recorded calls and moves the virtual clock. An interval
    // of 6000 means a delay of 5000; no timer gives nullopt.
    Command(ID_TRAY_MONITOR_OFF);
    const std::optional<UINT> wait = services.TimerInterval(Window(), CMonitorOff::kTimerId);
    // The run goes to its end, so the next one starts afresh.
    services.ElapseTimer(Window(), CMonitorOff::kTimerId);
    // The second before the delay is always there.
    if (!wait || *wait < 1000)
        return std::nullopt;
    return *wait - 1000;
}

std::wstring MonitorOffTimerCall(UINT milliseconds)
{
    return L"Timer " + std::to_wstring(CMonitorOff::kTimerId) + L" " + std::to_wstring(milliseconds);
}

std::wstring MonitorOffCall(HWND window)
{
    return L"MonitorOff " + HandleText(window);
}

namespace {

// The timer belongs to no window, so it is killed by the identifier that the system gave it. The
// result -2 lets the test tell a stuck loop from a normal end.
void CALLBACK EndStuckLoop(HWND, UINT, UINT_PTR timer, DWORD)
{
    ::KillTimer(nullptr, timer);
    if (theApp.m_pMainWnd)
        theApp.m_pMainWnd->EndDialog(-2);
}

}  // namespace

INT_PTR QuelmoTest::RunModalLoop(UINT timeoutMs)
{
    // The modal loop itself dispatches this timer, so the callback runs inside it. A dialog must
    // be open already, as it is used unchecked below.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, timeoutMs, &EndStuckLoop);
    const INT_PTR result = dialog->RunModalLoop();
    ::KillTimer(nullptr, timer);
    return result;
}

void QuelmoTest::SwitchOff()
{
    Command(ID_TRAY_MONITOR_OFF);
    // Fails if the command started no timer. The timer message is sent, not posted, so it has been
    // handled when this returns.
    ASSERT_TRUE(services.ElapseTimer(Window(), CMonitorOff::kTimerId));
}

void QuelmoTest::ReportDisplay(DWORD state)
{
    // A local is enough, since SendMessage returns only after the window has handled the message.
    PowerSetting setting(state);
    ::SendMessageW(Window(), WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, setting.get());
}
