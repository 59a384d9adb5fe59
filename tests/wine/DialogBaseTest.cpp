// The dialog base: an object destroyed while its window is still open takes the
// window with it, and no message reaches the parts that are already gone.

#include "QuelmoFixture.h"
#include "platform/DialogBase.h"
#include "res/resource.h"

namespace {

// Counts the messages its handler sees once its own destructor has run.
class ProbeDialog : public CDialogBase {
public:
    ProbeDialog(const CAppContext& app, bool& gone, int& lateMessages)
        : CDialogBase(app, IDD_ABOUTBOX, nullptr), m_gone(gone), m_lateMessages(lateMessages)
    {
    }
    // Leaves its window open on purpose: the base is to close it.
    ~ProbeDialog() override { m_gone = true; }

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        if (m_gone)
            ++m_lateMessages;
        return CDialogBase::OnMessage(message, wParam, lParam, result);
    }

private:
    bool& m_gone;
    int& m_lateMessages;
};

using DialogBaseTest = PartTest;

TEST_F(DialogBaseTest, AnObjectDestroyedWithItsWindowOpenClosesItWithoutReachingTheGoneParts)
{
    bool gone = false;
    int lateMessages = 0;
    auto dialog = std::make_unique<ProbeDialog>(app, gone, lateMessages);
    ASSERT_TRUE(dialog->Create());
    PumpThread();
    const HWND window = dialog->GetSafeHwnd();
    ASSERT_TRUE(::IsWindow(window));
    ::SetFocus(::GetDlgItem(window, IDOK));

    dialog.reset();
    PumpThread();

    EXPECT_TRUE(gone);
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(lateMessages, 0);
    // A message to the old handle finds nothing at all.
    EXPECT_EQ(::SendMessageW(window, WM_COMMAND, IDCANCEL, 0), 0);
    EXPECT_EQ(lateMessages, 0);
}

}  // namespace
