// The dialog base: an object destroyed while its window is still open takes the
// window with it, so no message can reach the object once it is gone.

#include "QuelmoFixture.h"
#include "platform/DialogBase.h"
#include "res/resource.h"

namespace {

class ProbeDialog : public CDialogBase {
public:
    ProbeDialog(const CAppContext& app, bool& gone) : CDialogBase(app, IDD_ABOUTBOX, nullptr), m_gone(gone) {}
    // Leaves its window open on purpose: the base is to close it.
    ~ProbeDialog() override { m_gone = true; }

private:
    bool& m_gone;
};

using DialogBaseTest = PartTest;

TEST_F(DialogBaseTest, AnObjectDestroyedWithItsWindowOpenTakesTheWindowWithIt)
{
    bool gone = false;
    auto dialog = std::make_unique<ProbeDialog>(app, gone);
    ASSERT_TRUE(dialog->Create());
    PumpThread();
    const HWND window = dialog->GetSafeHwnd();
    ASSERT_TRUE(::IsWindow(window));
    ::SetFocus(::GetDlgItem(window, IDOK));
    // Queued for a window that will be gone when it is handled.
    ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);

    dialog.reset();
    EXPECT_TRUE(gone);
    EXPECT_FALSE(::IsWindow(window)) << "the window outlived its object, whose handler it still names";
    PumpThread();
}

}  // namespace
