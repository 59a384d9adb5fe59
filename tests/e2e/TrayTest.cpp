// The null display driver has no notification area, so these tests post the
// icon's callback themselves, as the shell would.
#include "E2eSupport.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

// Each test gets its own program from the base fixture and starts from a hidden window, so a
// window seen later was shown by the test's own input.
class TrayTest : public QuelmoE2eTest {
protected:
    // Waits for the window to be gone, since a left click toggles it: one posted too early could
    // hide the window instead of showing it. An ASSERT leaves only this function, so callers wrap
    // the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    void StartHidden()
    {
        ASSERT_NO_FATAL_FAILURE(Start(L"hide"));
        ASSERT_TRUE(WaitUntil([&] { return !Visible(); }));
    }
    // #32768 is the window class Windows gives to popup menus; null means the program has none
    // open.
    HWND Menu() const { return FindProcessWindow(program->Id(), L"#32768"); }
};

TEST_F(TrayTest, LeftClickShowsTheHiddenWindowAndTheNextOneHidesIt)
{
    ASSERT_NO_FATAL_FAILURE(StartHidden());

    PostTray(WM_LBUTTONDOWN);
    ASSERT_TRUE(WaitUntil([&] { return Visible(); })) << "the first click did not show the window";
    ASSERT_TRUE(Repainted(window));
    EXPECT_TRUE(Visible()) << "hidden again by a repaint";
    const HWND focus = FocusOfThread(window);
    // The focus may rest on a control inside the window, which counts too.
    EXPECT_TRUE(focus == window || ::IsChild(window, focus)) << "the shown window does not have the focus";

    PostTray(WM_LBUTTONDOWN);
    EXPECT_TRUE(WaitUntil([&] { return !Visible(); })) << "the second click did not hide the window";
    EXPECT_FALSE(program->Exited());
}

TEST_F(TrayTest, OtherMouseMessagesChangeNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartHidden());
    // Windows reports a double click as down, up, double click, up, so the window must toggle on
    // the first press alone.
    const UINT ignored[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE, WM_MBUTTONDOWN,
                            WM_RBUTTONDBLCLK};
    // Hidden comes first because StartHidden leaves it so; one left click then leads to the
    // visible round.
    for (bool visible : {false, true}) {
        if (visible) {
            PostTray(WM_LBUTTONDOWN);
            ASSERT_TRUE(WaitUntil([&] { return Visible(); }));
        }
        for (UINT mouse : ignored) {
            SCOPED_TRACE(::testing::Message() << "mouse message 0x" << std::hex << mouse << ", window visible "
                                              << visible);
            // Sent, so its handling is over when the call returns; a menu would keep it waiting.
            DWORD_PTR result = 0;
            ASSERT_TRUE(::SendMessageTimeoutW(window, kTrayNotify, 0, mouse, SMTO_BLOCK, 5000, &result));
            EXPECT_EQ(Visible(), visible);
            EXPECT_EQ(Menu(), nullptr);
        }
    }
}

enum class MenuOutcome { ShowsWindow, EndsProgram, Nothing, MonitorOff };

struct MenuChoice {
    const char* name;
    std::vector<WORD> keys;
    MenuOutcome outcome;
};

// GoogleTest finds this overload by the argument's type and prints the name in its messages, not
// the bytes of the struct.
void PrintTo(const MenuChoice& c, std::ostream* out)
{
    *out << c.name;
}

class TrayMenuTest : public TrayTest, public ::testing::WithParamInterface<MenuChoice> {};

TEST_P(TrayMenuTest, RightButtonReleaseOpensTheMenuAndKeysChooseFromIt)
{
    ASSERT_NO_FATAL_FAILURE(StartHidden());
    PostTray(WM_RBUTTONUP);
    // Keys go to whatever has the input, so they wait until the menu can receive them.
    ASSERT_TRUE(WaitUntil([&] { return MenuTakesKeys(program->Id()); })) << "no menu opened that takes the keys";

    for (WORD key : GetParam().keys)
        ASSERT_NO_FATAL_FAILURE(PressKey(key));

    switch (GetParam().outcome) {
    case MenuOutcome::ShowsWindow:
        EXPECT_TRUE(WaitUntil([&] { return Visible(); })) << "the window was not shown";
        EXPECT_TRUE(Repainted(window));
        EXPECT_TRUE(Visible()) << "hidden again by a repaint";
        break;
    case MenuOutcome::EndsProgram:
        EXPECT_TRUE(program->Exited(kPatienceMs)) << "the program is still running";
        // Returns past the checks below the switch, which expect a program still running.
        return;
    case MenuOutcome::Nothing:
        EXPECT_TRUE(WaitUntil([&] { return Menu() == nullptr; })) << "the menu stayed open";
        EXPECT_GE(ProbeMs(window), 0);
        EXPECT_FALSE(Visible());
        break;
    case MenuOutcome::MonitorOff:
        EXPECT_EQ(calls.WaitForMonitorOff(program->Id(), 1).size(), 1u) << "the display was not switched off";
        EXPECT_FALSE(Visible());
        break;
    }
    EXPECT_TRUE(WaitUntil([&] { return Menu() == nullptr; })) << "the menu stayed open";
    EXPECT_FALSE(program->Exited());
}

// The menu opens with nothing highlighted, so one Down reaches the first item and two the second,
// while Up wraps round to the last. An item added or moved changes these key sequences.
INSTANTIATE_TEST_SUITE_P(
    Items, TrayMenuTest,
    ::testing::Values(MenuChoice{"MonitorOff", {VK_DOWN, VK_RETURN}, MenuOutcome::MonitorOff},
                      MenuChoice{"Settings", {VK_DOWN, VK_DOWN, VK_RETURN}, MenuOutcome::ShowsWindow},
                      MenuChoice{"Exit", {VK_UP, VK_RETURN}, MenuOutcome::EndsProgram},
                      MenuChoice{"Escape", {VK_ESCAPE}, MenuOutcome::Nothing}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
