// The link part, on two links of a dialog of the test's own made from the main
// window's template: their look, their state colours, hover, cursor, tooltip,
// and what a click opens or reports, each seen as the windows show it.

#include "QuelmoFixture.h"
#include "platform/DataExchange.h"
#include "platform/DialogBase.h"
#include "platform/Handles.h"
#include "res/resource.h"

#include <commctrl.h>

#include <climits>
#include <iterator>
#include <vector>

namespace {

using UniqueDC = UniqueHandle<HDC, &::DeleteDC>;
using UniqueBitmap = UniqueHandle<HBITMAP, &::DeleteObject>;

constexpr wchar_t kSiteTarget[] = L"https://www.example.com";
constexpr wchar_t kMailText[] = L"quelmo@example.com";
// The control shows the bare address, while the tooltip and the shell get this form with its
// scheme.
constexpr wchar_t kMailTarget[] = L"mailto:quelmo@example.com";

// A browser class of our own behind ".htm" in the test prefix, put back as it was afterwards.
class HtmBrowserInRegistry {
public:
    // Written as the default value of ".htm"; the command then hangs below this class, which is
    // the two-step path from extension to browser.
    static constexpr wchar_t kClass[] = L"QuelmoTestBrowserHtml";

    // Remembers the present state of ".htm" before overwriting it. A case passes REG_EXPAND_SZ as
    // the type when the command holds an environment variable.
    explicit HtmBrowserInRegistry(const std::wstring& command, DWORD type = REG_SZ)
    {
        HKEY opened = nullptr;
        if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, L".htm", 0, KEY_QUERY_VALUE, &opened) == ERROR_SUCCESS) {
            const UniqueKey key(opened);
            wchar_t value[1024] = {};
            // RegQueryValueW counts in bytes, so this is the size of the whole array, not its 1024
            // characters.
            LONG size = sizeof value;
            // Set as soon as the key opens, whether or not its value can be read: the destructor
            // needs to tell a missing key from a key without a known class.
            m_htmExisted = true;
            if (::RegQueryValueW(key.get(), nullptr, value, &size) == ERROR_SUCCESS)
                m_oldHtmClass = std::wstring(value, ::wcsnlen(value, std::size(value)));
        }
        SetDefault(L".htm", kClass);
        SetDefault(std::wstring(kClass) + L"\\shell\\open\\command", command, type);
    }
    ~HtmBrowserInRegistry()
    {
        ::RegDeleteTreeW(HKEY_CLASSES_ROOT, kClass);
        // Three ways back: a key that was not there is deleted, a remembered class is written
        // again, and a key that had no readable class keeps its place but loses the default value
        // set here.
        if (!m_htmExisted)
            ::RegDeleteTreeW(HKEY_CLASSES_ROOT, L".htm");
        else if (m_oldHtmClass)
            SetDefault(L".htm", *m_oldHtmClass);
        else
            ::RegDeleteKeyValueW(HKEY_CLASSES_ROOT, L".htm", nullptr);
    }
    // A copy would undo the registry changes a second time, perhaps while the first object's
    // settings are still in use.
    HtmBrowserInRegistry(const HtmBrowserInRegistry&) = delete;
    HtmBrowserInRegistry& operator=(const HtmBrowserInRegistry&) = delete;

    // Leaves ".htm" pointing at a class that has no open command. It must run after the
    // constructor, which writes that command.
    static void RemoveCommand()
    {
        ::RegDeleteTreeW(HKEY_CLASSES_ROOT, (std::wstring(kClass) + L"\\shell").c_str());
    }

private:
    // A failed assertion leaves only this function: the failure is recorded, but the constructor
    // or destructor that called it carries on.
    static void SetDefault(const std::wstring& path, const std::wstring& value, DWORD type = REG_SZ)
    {
        HKEY opened = nullptr;
        // RegCreateKeyExW also makes the missing keys along the path, so the class, "shell",
        // "open" and "command" need no calls of their own.
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened,
                                    nullptr),
                  ERROR_SUCCESS);
        const UniqueKey key(opened);
        // The size is in bytes and includes the closing zero: a command of 259 characters is
        // stored as 520 bytes.
        ASSERT_EQ(::RegSetValueExW(key.get(), nullptr, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }

    bool m_htmExisted = false;
    // Stays without a value when ".htm" was missing or its class could not be read.
    std::optional<std::wstring> m_oldHtmClass;
};

// The three parts of a parent's answer to a static control: two are set on the device context, the
// brush is the message's result.
struct ColourSeen {
    COLORREF text;
    int backgroundMode;
    HBRUSH brush;
};

// The form's two link controls taken over by links of its own, nothing else.
class LinkDialog : public CDialogBase {
public:
    LinkDialog(const CAppContext& app, bool withoutFont)
        : CDialogBase(app, IDD_QUELMO_DIALOG, nullptr), site(app), mail(app), m_withoutFont(withoutFont)
    {
    }
    // The controls use the links' fonts until the window goes.
    ~LinkDialog() override { DestroyWindow(); }

    CHyperLink site;
    CHyperLink mail;

protected:
    // The font is taken away before the base class does its part, so that the site link finds a
    // control without a font when it is set up. The mail control keeps its font.
    BOOL OnInitDialog() override
    {
        if (m_withoutFont)
            ::SendMessageW(GetDlgItem(IDC_LINK_SITE), WM_SETFONT, 0, FALSE);
        return CDialogBase::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_LINK_SITE, site);
        DDX_Control(pDX, IDC_LINK_MAIL, mail);
    }

private:
    bool m_withoutFont;
};

// Drives the links by sending messages straight to the windows rather than by real input.
// SendMessage returns after the handler has run, so a test can check the effect on the next line
// without waiting.
class HyperLinkTest : public PartTest {
public:
    // An assertion that fails in here ends this helper only, not the test that called it.
    void OpenDialog(bool withoutFont = false)
    {
        dialog = std::make_unique<LinkDialog>(app, withoutFont);
        ASSERT_TRUE(dialog->Create());
        PumpThread();
    }
    // May be called with no dialog open: tests that close their own in a loop come through here
    // once more from TearDown.
    void CloseDialog()
    {
        dialog.reset();
        PumpThread();
    }
    void TearDown() override
    {
        ::ReleaseCapture();
        CloseDialog();
    }
    HWND Window() const { return dialog->GetSafeHwnd(); }
    CHyperLink& Site() { return dialog->site; }
    CHyperLink& Mail() { return dialog->mail; }

    // What the dialog answers when the static control asks for its colours.
    ColourSeen ColourOf(CHyperLink& link)
    {
        // A memory device context stands in for the one used in painting. The dialog sets the text
        // colour and background mode on it, and both are read back before it is deleted.
        const UniqueDC dc(::CreateCompatibleDC(nullptr));
        const auto brush = reinterpret_cast<HBRUSH>(::SendMessageW(
            Window(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.get()), reinterpret_cast<LPARAM>(link.GetSafeHwnd())));
        return {::GetTextColor(dc.get()), ::GetBkMode(dc.get()), brush};
    }
    // Sends the dialog the notice a static control gives when clicked. No mouse message is
    // involved, so a click made this way does not begin a hover or take the capture.
    void Click(CHyperLink& link, int id)
    {
        ::SendMessageW(Window(), WM_COMMAND, MAKEWPARAM(id, STN_CLICKED), reinterpret_cast<LPARAM>(link.GetSafeHwnd()));
    }
    // The coordinates are relative to the link's client area and packed into 16 bits each; a
    // negative one such as -4 survives when read back as signed.
    void MoveMouse(CHyperLink& link, int x, int y)
    {
        ::SendMessageW(link.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    }

    std::unique_ptr<LinkDialog> dialog;
};

// The size of the text drawn in the font on the control.
SIZE TextExtent(HWND control, HFONT font, const wchar_t* text)
{
    SIZE extent{};
    HDC dc = ::GetDC(control);
    // The earlier font is selected again before the context is released, so the measured font is
    // not left selected in it.
    const HGDIOBJ previous = ::SelectObject(dc, font);
    ::GetTextExtentPoint32W(dc, text, static_cast<int>(::wcslen(text)), &extent);
    ::SelectObject(dc, previous);
    ::ReleaseDC(control, dc);
    return extent;
}

// A tool of a tooltip, asked for without its text: nothing is copied into a buffer.
std::optional<TTTOOLINFOW> ToolAt(HWND tip, UINT index)
{
    TTTOOLINFOW tool{};
    // The tooltip recognises the structure's version by this size, so it has to be filled in
    // before the message is sent.
    tool.cbSize = sizeof tool;
    // An index past the last tool gives no result rather than an empty tool.
    if (!::SendMessageW(tip, TTM_ENUMTOOLSW, index, reinterpret_cast<LPARAM>(&tool)))
        return std::nullopt;
    return tool;
}

// Passed through the enumeration's LPARAM: control and owner say what to look for, and found
// collects the matches.
struct ToolTipSearch {
    HWND control;
    HWND owner;
    std::vector<HWND> found;
};

// Returns TRUE on every path so that the enumeration goes on after a match. A second tooltip on
// the same control would be found too, and the test would see two.
BOOL CALLBACK CollectToolTip(HWND window, LPARAM param)
{
    auto& search = *reinterpret_cast<ToolTipSearch*>(param);
    wchar_t className[64] = {};
    if (::GetWindow(window, GW_OWNER) != search.owner ||
        ::GetClassNameW(window, className, static_cast<int>(std::size(className))) == 0 ||
        ::lstrcmpiW(className, TOOLTIPS_CLASSW) != 0)
        return TRUE;
    const auto count = static_cast<UINT>(::SendMessageW(window, TTM_GETTOOLCOUNT, 0, 0));
    for (UINT index = 0; index < count; ++index) {
        const auto tool = ToolAt(window, index);
        if (tool && tool->hwnd == search.control) {
            search.found.push_back(window);
            // One matching tool is enough; going on could list the same window twice.
            break;
        }
    }
    return TRUE;
}

// The tooltips with a tool on the control. A tooltip is a popup, so Windows
// makes the control's top-level window its owner: look among the thread's
// top-level windows for those.
std::vector<HWND> ToolTipsOf(HWND control)
{
    // The search lives on the stack, which is enough because EnumThreadWindows has made its last
    // callback by the time it returns.
    ToolTipSearch search{control, ::GetAncestor(control, GA_ROOT), {}};
    ::EnumThreadWindows(::GetCurrentThreadId(), &CollectToolTip, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// What a tooltip shows for a tool: its text and its rectangle.
struct ToolSeen {
    HWND hwnd;
    std::wstring text;
    RECT rect;
};

// Works in two steps: ToolAt fills in which tool stands at the index, and the same structure then
// names that tool when its text is asked for.
std::optional<ToolSeen> ToolSeenAt(HWND tip, UINT index)
{
    std::optional<TTTOOLINFOW> tool = ToolAt(tip, index);
    if (!tool)
        return std::nullopt;
    wchar_t text[256] = {};
    // The buffer is attached only now, and its length of 256 characters goes along with the
    // message. The text is copied out below, since the buffer ends with this function.
    tool->lpszText = text;
    ::SendMessageW(tip, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&*tool));
    return ToolSeen{tool->hwnd, std::wstring(text, ::wcsnlen(text, std::size(text))), tool->rect};
}

// A bitmap's pixels as 32-bit top-down rows; nothing for one too big to be a cursor.
std::optional<std::vector<DWORD>> PixelsOf(HBITMAP bitmap, SIZE& size)
{
    BITMAP description{};
    // Also the way out for a null or destroyed bitmap, for which GetObjectW returns zero.
    if (!::GetObjectW(bitmap, sizeof description, &description))
        return std::nullopt;
    // Checked before anything is allocated. The largest picture let through takes 512 x 512 pixels
    // of 4 bytes, one megabyte.
    constexpr LONG kLargest = 512;
    if (description.bmWidth <= 0 || description.bmHeight <= 0 || description.bmWidth > kLargest ||
        description.bmHeight > kLargest)
        return std::nullopt;
    size = {description.bmWidth, description.bmHeight};
    std::vector<DWORD> pixels(static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy));
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = size.cx;
    // A negative height asks for the top row first; a positive one would deliver the rows from the
    // bottom up.
    format.bmiHeader.biHeight = -size.cy;
    format.bmiHeader.biPlanes = 1;
    // At 32 bits a pixel fills one DWORD and rows need no padding, so a vector of width times
    // height entries is exactly large enough, whatever depth the bitmap has.
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    const UniqueDC dc(::CreateCompatibleDC(nullptr));
    // GetDIBits returns the number of rows copied; fewer than all of them counts as a failure, so
    // a half-read picture is never compared.
    if (::GetDIBits(dc.get(), bitmap, 0, static_cast<UINT>(size.cy), pixels.data(), &format, DIB_RGB_COLORS) !=
        size.cy)
        return std::nullopt;
    return pixels;
}

// What a cursor looks like: hot spot, sizes and pixels of its mask and colour
// images. Two handles that show the same picture compare equal.
struct CursorImage {
    DWORD hotX = 0;
    DWORD hotY = 0;
    SIZE maskSize{};
    std::vector<DWORD> mask;
    SIZE colourSize{};
    std::vector<DWORD> colour;

    // The sizes are compared besides the pixels because the vectors do not show the shape: 16 x 64
    // and 32 x 32 both give 1024 entries.
    bool operator==(const CursorImage& other) const
    {
        return hotX == other.hotX && hotY == other.hotY && maskSize.cx == other.maskSize.cx &&
               maskSize.cy == other.maskSize.cy && mask == other.mask && colourSize.cx == other.colourSize.cx &&
               colourSize.cy == other.colourSize.cy && colour == other.colour;
    }
};

// Nothing when the handle is no readable cursor (null, or destroyed).
std::optional<CursorImage> ImageOf(HCURSOR cursor)
{
    ICONINFO info{};
    if (!cursor || !::GetIconInfo(cursor, &info))
        return std::nullopt;
    // GetIconInfo makes new bitmaps that belong to the caller. Both are taken over at once, so
    // that every early return below frees them.
    const UniqueBitmap mask(info.hbmMask);
    const UniqueBitmap colour(info.hbmColor);
    CursorImage image;
    image.hotX = info.xHotspot;
    image.hotY = info.yHotspot;
    auto maskPixels = PixelsOf(mask.get(), image.maskSize);
    if (!maskPixels)
        return std::nullopt;
    image.mask = std::move(*maskPixels);
    if (colour) {  // a monochrome cursor has its picture in the mask alone
        auto colourPixels = PixelsOf(colour.get(), image.colourSize);
        if (!colourPixels)
            return std::nullopt;
        image.colour = std::move(*colourPixels);
    }
    return image;
}

// The expected colours of a link not yet followed and of a followed one. The hover colour is not
// fixed here but taken from the system in each test.
constexpr COLORREF kLinkColour = RGB(238, 0, 0);
constexpr COLORREF kFollowedColour = RGB(85, 26, 139);

TEST_F(HyperLinkTest, EachLinkIsSetUpFromItsTemplateControl)
{
    OpenDialog();
    const struct {
        const char* name;
        // A pointer to a member, not to a link: the dialog is not needed to build the table, and
        // the same row works for whichever dialog is open.
        CHyperLink LinkDialog::*link;
        int id;
        POINT templateCorner;  // dialog units
        const wchar_t* shown;
        const wchar_t* target;
    } cases[] = {
        {"site", &LinkDialog::site, IDC_LINK_SITE, {134, 109}, kSiteTarget, kSiteTarget},
        // A bare address goes to the mail program, never to a browser.
        {"mail", &LinkDialog::mail, IDC_LINK_MAIL, {134, 126}, kMailText, kMailTarget},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CHyperLink& link = (*dialog).*(c.link);
        HWND control = link.GetSafeHwnd();
        ASSERT_EQ(control, dialog->GetDlgItem(c.id));
        EXPECT_TRUE(::IsWindowVisible(control));
        // Without SS_NOTIFY a static control does not tell its parent about clicks, and the link
        // would never open anything.
        EXPECT_TRUE(::GetWindowLongW(control, GWL_STYLE) & SS_NOTIFY);
        EXPECT_EQ(WindowText(control), c.shown);

        // Its own underlined copy of the dialog's font, not the dialog's font itself.
        const auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
        const auto dialogFontHandle = reinterpret_cast<HFONT>(::SendMessageW(Window(), WM_GETFONT, 0, 0));
        EXPECT_NE(font, dialogFontHandle);
        LOGFONTW linkFont{};
        LOGFONTW dialogFont{};
        // The handles alone only show that the fonts are two objects. Their descriptions must
        // match in height and face and differ in the underline.
        ASSERT_NE(::GetObjectW(font, sizeof linkFont, &linkFont), 0);
        ASSERT_NE(::GetObjectW(dialogFontHandle, sizeof dialogFont, &dialogFont), 0);
        EXPECT_EQ(dialogFont.lfUnderline, 0);
        EXPECT_EQ(linkFont.lfUnderline, 1);
        EXPECT_EQ(linkFont.lfHeight, dialogFont.lfHeight);
        EXPECT_EQ(std::wstring(linkFont.lfFaceName), std::wstring(dialogFont.lfFaceName));

        // Fitted to its text, measured with that font, from where the template put it.
        const SIZE extent = TextExtent(control, font, c.shown);
        RECT client{};
        ::GetClientRect(control, &client);
        EXPECT_EQ(client.right - client.left, extent.cx);
        EXPECT_EQ(client.bottom - client.top, extent.cy);
        // GetWindowRect answers in screen coordinates, so both corners are mapped into the dialog
        // before they are compared with the template's position.
        RECT placed{};
        ::GetWindowRect(control, &placed);
        ::MapWindowPoints(nullptr, Window(), reinterpret_cast<POINT*>(&placed), 2);
        // The template counts in dialog units, whose size in pixels depends on the dialog's font.
        // A rectangle without extent is enough, as only its corner is compared.
        RECT corner{c.templateCorner.x, c.templateCorner.y, c.templateCorner.x, c.templateCorner.y};
        ::MapDialogRect(Window(), &corner);
        EXPECT_EQ(placed.left, corner.left);
        EXPECT_EQ(placed.top, corner.top);

        // Once the pointer comes: one tooltip with one tool over the whole fitted
        // control, naming the target, hidden until the pointer rests.
        EXPECT_TRUE(ToolTipsOf(control).empty()) << "made only when the pointer first comes";
        MoveMouse(link, 1, 1);
        const std::vector<HWND> tips = ToolTipsOf(control);
        ASSERT_EQ(tips.size(), 1u);
        EXPECT_FALSE(::IsWindowVisible(tips[0]));
        EXPECT_EQ(::SendMessageW(tips[0], TTM_GETTOOLCOUNT, 0, 0), 1);
        const std::optional<ToolSeen> tool = ToolSeenAt(tips[0], 0);
        ASSERT_TRUE(tool);
        EXPECT_EQ(tool->hwnd, control);
        EXPECT_EQ(tool->text, c.target);
        // The client rectangle was read after the fitting, so a tool made with the template's
        // original size would fail here.
        EXPECT_TRUE(::EqualRect(&tool->rect, &client));
    }
}

// The steps build on one another in a single dialog, so their order matters: the click in the
// third step shows its colour only in the fourth, once the hover is over.
TEST_F(HyperLinkTest, ColourFollowsTheStateAndHoverWinsOverFollowed)
{
    OpenDialog();
    // ShellExecute reports success with a value above 32; 42 is simply one of these.
    services.shellOpenResult = 42;
    const COLORREF hover = ::GetSysColor(COLOR_HIGHLIGHT);
    RECT client{};
    ::GetClientRect(Site().GetSafeHwnd(), &client);
    const struct {
        const char* step;
        // Lambdas without a capture convert to plain function pointers, so the fixture and the
        // link's rectangle come in as arguments.
        void (*act)(HyperLinkTest& test, const RECT& client);
        COLORREF expected;
    } steps[] = {
        {"fresh", [](HyperLinkTest&, const RECT&) {}, kLinkColour},
        {"pointer over it", [](HyperLinkTest& t, const RECT&) { t.MoveMouse(t.Site(), 2, 2); }, hover},
        {"clicked while over it", [](HyperLinkTest& t, const RECT&) { t.Click(t.Site(), IDC_LINK_SITE); }, hover},
        {"pointer gone",
         [](HyperLinkTest& t, const RECT& r) { t.MoveMouse(t.Site(), r.right + 5, r.bottom + 5); }, kFollowedColour},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.act(*this, client);
        const ColourSeen seen = ColourOf(Site());
        EXPECT_EQ(seen.text, s.expected);
        EXPECT_EQ(seen.backgroundMode, TRANSPARENT);
        EXPECT_EQ(seen.brush, static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH)));
    }
    // The other link keeps its own state.
    EXPECT_EQ(ColourOf(Mail()).text, kLinkColour);
}

TEST_F(HyperLinkTest, PointerOverTheLinkHoldsTheCaptureUntilItLeaves)
{
    OpenDialog();
    HWND control = Site().GetSafeHwnd();
    RECT client{};
    ::GetClientRect(control, &client);
    const COLORREF hover = ::GetSysColor(COLOR_HIGHLIGHT);
    // If the system's highlight were the link colour, the colour checks below would pass without
    // any hover.
    ASSERT_NE(hover, kLinkColour) << "the colours must tell hover apart";
    const struct {
        const char* name;
        POINT point;
        bool hover;
    } moves[] = {
        {"enters", {1, 1}, true},
        {"moves within", {client.right - 1, client.bottom - 1}, true},
        {"leaves to the right", {client.right, 1}, false},
        {"comes back", {3, 3}, true},
        {"leaves above", {3, -4}, false},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.name);
        MoveMouse(Site(), m.point.x, m.point.y);
        EXPECT_EQ(ColourOf(Site()).text, m.hover ? hover : kLinkColour);
        if (m.hover) {
            EXPECT_EQ(::GetCapture(), control);
        } else {
            // Only the link's own hold is ruled out; whether another window has the capture does
            // not matter here.
            EXPECT_NE(::GetCapture(), control);
        }
    }
}

TEST_F(HyperLinkTest, TheLinkSetsTheHandCursor)
{
    OpenDialog();
    const std::optional<CursorImage> hand = ImageOf(::LoadCursorW(nullptr, IDC_HAND));
    const std::optional<CursorImage> arrow = ImageOf(::LoadCursorW(nullptr, IDC_ARROW));
    ASSERT_TRUE(hand);
    ASSERT_TRUE(arrow);
    // Since the arrow is set just before the message, an arrow equal to the hand would let a link
    // that changes nothing pass.
    ASSERT_FALSE(*hand == *arrow) << "the pictures must tell the hand from the arrow";
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));

    // Sent as the system would send it: the window under the pointer, then the hit-test code and
    // the mouse message that caused it.
    const LRESULT handled = ::SendMessageW(Site().GetSafeHwnd(), WM_SETCURSOR,
                                           reinterpret_cast<WPARAM>(Site().GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));

    // TRUE says the cursor is dealt with and keeps default handling from replacing it.
    EXPECT_EQ(handled, TRUE);
    // Wine's winhlp32 has no cursor 106, so the system's hand is the one to show.
    // Still readable after the load: the module it may come from is gone by now.
    const std::optional<CursorImage> shown = ImageOf(::GetCursor());
    ASSERT_TRUE(shown) << "no cursor, or one already destroyed";
    EXPECT_TRUE(*shown == *hand);
}

// Each link gets a fresh dialog, because a followed state left over from an earlier click would
// hide a missing change.
TEST_F(HyperLinkTest, AClickOpenedByTheShellMarksTheLinkFollowed)
{
    const struct {
        const char* name;
        CHyperLink LinkDialog::*link;
        int id;
        const wchar_t* target;
    } cases[] = {
        {"site", &LinkDialog::site, IDC_LINK_SITE, kSiteTarget},
        {"mail", &LinkDialog::mail, IDC_LINK_MAIL, kMailTarget},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenDialog();
        services.shellOpenResult = 42;
        // Calls made while the dialog was opening are dropped, so the open request must be the
        // only one in the list.
        services.calls.clear();
        CHyperLink& link = (*dialog).*(c.link);
        Click(link, c.id);
        EXPECT_EQ(services.calls, std::vector<std::wstring>{L"ShellOpen " + std::wstring(c.target)});
        EXPECT_EQ(ColourOf(link).text, kFollowedColour) << "the pointer never came: nothing hides the state";
        EXPECT_TRUE(services.messageBoxes.empty());
        CloseDialog();
    }
}

// Follows the whole chain: the shell is asked first, then the program registered for ".htm", and
// if neither opens the target, a beep and a message box tell why. Each case swaps the registered
// command or one of the two results.
TEST_F(HyperLinkTest, WhenTheShellFailsTheHtmBrowserGetsTheTarget)
{
    const std::wstring kShellOpen = L"ShellOpen " + std::wstring(kSiteTarget);
    const std::wstring kBrowserStart =
        L"StartProcess C:\\browser.exe | \"C:\\browser.exe\"  " + std::wstring(kSiteTarget);
    const std::wstring kError = L"Unable to open hyperlink:\n\n";
    wchar_t windows[MAX_PATH] = {};
    ASSERT_GT(::GetEnvironmentVariableW(L"SystemRoot", windows, MAX_PATH), 0u);
    const std::wstring kExpandedProgram = std::wstring(windows) + L"\\browser.exe";
    // Registered commands that take more than half of the value buffer, and all of
    // it: one sized in bytes where characters are meant, or the reverse, refuses
    // or cuts them.
    const std::wstring kHalfProgram = L"C:\\" + std::wstring(108, L'b') + L"\\browser.exe";
    const std::wstring kHalfCommand = L"\"" + kHalfProgram + L"\" \"%1\"";
    const std::wstring kFullProgram = L"C:\\" + std::wstring(237, L'b') + L"\\browser.exe";
    const std::wstring kFullCommand = L"\"" + kFullProgram + L"\" \"%1\"";
    ASSERT_EQ(kHalfCommand.size(), 130u);
    ASSERT_EQ(kFullCommand.size(), 259u) << "the value buffer holds 259 characters and the zero";
    // Gives the call expected for a program: its path bare, then again in quotes as the start of
    // the command line, followed by two blanks and the target.
    const auto startOf = [&](const std::wstring& program) {
        return L"StartProcess " + program + L" | \"" + program + L"\"  " + kSiteTarget;
    };
    const struct {
        const char* name;
        std::wstring browserCommand;
        DWORD type;
        // False removes the command again after it was written, which leaves the class itself in
        // place.
        bool commandKey;
        // Here 2, 5 and 31 are failures, being no more than 32, while a startResult of 33 is the
        // smallest success. The message belongs to the browser's code if a browser was tried,
        // otherwise to the shell's.
        INT_PTR shellResult;
        UINT startResult;
        std::vector<std::wstring> calls;  // after an earlier successful click
        bool followed;
    } cases[] = {
        {"browser starts", L"C:\\browser.exe \"%1\"", REG_SZ, true, 2, 33, {kShellOpen, kBrowserStart}, true},
        {"unquoted path with blanks: the whole path, no search",
         L"C:\\Program Files\\Browser\\browser.exe %1", REG_SZ, true, 2, 33,
         {kShellOpen, L"StartProcess C:\\Program Files\\Browser\\browser.exe | "
                      L"\"C:\\Program Files\\Browser\\browser.exe\"  " + std::wstring(kSiteTarget)},
         true},
        {"an expandable value is expanded", L"\"%SystemRoot%\\browser.exe\" \"%1\"", REG_EXPAND_SZ, true, 2, 33,
         {kShellOpen, L"StartProcess " + kExpandedProgram + L" | \"" + kExpandedProgram + L"\"  " + kSiteTarget},
         true},
        {"a command of 130 characters: the whole path", kHalfCommand, REG_SZ, true, 2, 33,
         {kShellOpen, startOf(kHalfProgram)}, true},
        {"a command of 259 characters: the whole path", kFullCommand, REG_SZ, true, 2, 33,
         {kShellOpen, startOf(kFullProgram)}, true},
        {"browser fails too: its code is reported",
         L"C:\\browser.exe \"%1\"", REG_SZ, true, 31, 2,
         {kShellOpen, kBrowserStart, L"Beep 48", L"MessageBox " + kError + L"The specified file was not found."},
         false},
        {"command too long for the value buffer: the shell's code",
         L"C:\\" + std::wstring(300, L'b') + L".exe \"%1\"", REG_SZ, true, 31, 33,
         {kShellOpen, L"Beep 48",
          L"MessageBox " + kError + L"There is no application associated\nwith the given filename extension."},
         false},
        {"a bare program name is not looked for: the shell's code",
         L"browser.exe \"%1\"", REG_SZ, true, 31, 33,
         {kShellOpen, L"Beep 48",
          L"MessageBox " + kError + L"There is no application associated\nwith the given filename extension."},
         false},
        {"class without an open command: the shell's code",
         L"", REG_SZ, false, 5, 33,
         {kShellOpen, L"Beep 48",
          L"MessageBox " + kError + L"The operating system denied\naccess to the specified file."},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one round of the loop, so the registry is put back before the next case writes
        // its own command.
        const HtmBrowserInRegistry browser(c.browserCommand, c.type);
        if (!c.commandKey)
            HtmBrowserInRegistry::RemoveCommand();
        OpenDialog();
        // The first click succeeds on purpose. It puts the link in the followed state, so that the
        // second click can show whether a failure takes that state back.
        services.shellOpenResult = 42;
        Click(Site(), IDC_LINK_SITE);
        ASSERT_EQ(ColourOf(Site()).text, kFollowedColour);
        // Forgets the successful click; what the case lists is the second click alone.
        services.calls.clear();
        services.messageBoxes.clear();
        services.shellOpenResult = c.shellResult;
        services.startProcessResult = c.startResult;

        Click(Site(), IDC_LINK_SITE);

        EXPECT_EQ(services.calls, c.calls);
        // A failure returns the link to its first colour although it had been followed before.
        EXPECT_EQ(ColourOf(Site()).text, c.followed ? kFollowedColour : kLinkColour);
        if (!c.followed) {
            ASSERT_EQ(services.messageBoxes.size(), 1u);
            // The same number as in the recorded "Beep 48": MB_ICONEXCLAMATION is 48, so sound and
            // icon match.
            EXPECT_EQ(services.messageBoxes[0].type, static_cast<UINT>(MB_ICONEXCLAMATION));
            EXPECT_EQ(services.messageBoxes[0].caption, app.m_strAppName);
        }
        CloseDialog();
    }
}

// Cut to 32 bits, the first value would still pass as 33, but the next two would become 0 and 2,
// which are failures, and the last would turn negative. The values need a 64-bit INT_PTR to differ
// in this way.
TEST_F(HyperLinkTest, AShellSuccessBeyondThirtyTwoBitsCountsAsOpened)
{
    // ShellExecute's answer is a handle-sized number; only its whole value says success.
    const INT_PTR results[] = {static_cast<INT_PTR>(0x100000000LL) + 33, static_cast<INT_PTR>(0x100000000LL),
                               static_cast<INT_PTR>(0x100000000LL) + 2, static_cast<INT_PTR>(0x80000000LL)};
    for (const INT_PTR result : results) {
        SCOPED_TRACE(testing::Message() << "ShellOpen gives " << result);
        OpenDialog();
        // A fresh object drops the calls and message boxes of the round before and of opening the
        // dialog; the result has to be set after it, or it would be lost.
        services = RecordingServices();
        services.shellOpenResult = result;

        Click(Site(), IDC_LINK_SITE);

        EXPECT_EQ(services.calls, std::vector<std::wstring>{L"ShellOpen " + std::wstring(kSiteTarget)})
            << "no beep, no browser, no message";
        EXPECT_TRUE(services.messageBoxes.empty());
        EXPECT_EQ(ColourOf(Site()).text, kFollowedColour);
        CloseDialog();
    }
}

// The hover normally ends with a move outside the link, which arrives only while the link holds
// the capture. Once that is lost, the loss itself has to end the hover.
TEST_F(HyperLinkTest, LosingTheMouseWhileHoveredEndsTheHover)
{
    // Declared outside the loop so that it outlives each dialog and can take the capture in the
    // second case.
    TestWindow other;
    const struct {
        const char* name;
        void (*takeAway)(HWND other);
    } cases[] = {
        {"the capture released", [](HWND) { ::ReleaseCapture(); }},
        {"another window takes the capture", [](HWND window) { ::SetCapture(window); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenDialog();
        MoveMouse(Site(), 1, 1);
        ASSERT_EQ(::GetCapture(), Site().GetSafeHwnd());
        // Makes sure the hover had begun; otherwise the plain colour expected after the loss would
        // prove nothing.
        ASSERT_EQ(ColourOf(Site()).text, ::GetSysColor(COLOR_HIGHLIGHT));

        c.takeAway(other.get());

        EXPECT_NE(::GetCapture(), Site().GetSafeHwnd());
        EXPECT_EQ(ColourOf(Site()).text, kLinkColour) << "no move would ever end the hover now";
        ::ReleaseCapture();
        CloseDialog();
    }
}

// Only the site link is looked at, since the dialog takes the font from that control alone.
TEST_F(HyperLinkTest, ALinkWithoutAFontIsUnderlinedInTheGuiFontAndFittedToItsText)
{
    OpenDialog(true);
    HWND control = Site().GetSafeHwnd();
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW linkFont{};
    LOGFONTW guiFont{};
    ASSERT_NE(::GetObjectW(font, sizeof linkFont, &linkFont), 0);
    // The stock GUI font is the model here: the link's font must match it in height and face and
    // add the underline.
    ASSERT_NE(::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof guiFont, &guiFont), 0);
    EXPECT_EQ(linkFont.lfUnderline, 1);
    EXPECT_EQ(linkFont.lfHeight, guiFont.lfHeight);
    EXPECT_EQ(std::wstring(linkFont.lfFaceName), std::wstring(guiFont.lfFaceName));

    // Measured with the font the control reports, so the fitting must have used the new underlined
    // font and not the missing one.
    const SIZE extent = TextExtent(control, font, kSiteTarget);
    RECT client{};
    ::GetClientRect(control, &client);
    EXPECT_EQ(client.right - client.left, extent.cx);
    EXPECT_EQ(client.bottom - client.top, extent.cy);
}

}  // namespace
