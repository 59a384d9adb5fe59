// The link's browser fallback as it ships: when the shell cannot open the link,
// the program registered for ".htm" gets the target, started from the whole of
// its registered path, so an unquoted path with blanks never starts a program
// named after the part before a blank ("C:\Program.exe").

#include "E2eSupport.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kLinkSite = 1003;
constexpr wchar_t kSiteTarget[] = L"https://www.example.com";
constexpr wchar_t kBrowserFolder[] = L"C:\\Program Files\\Quelmo Test Browser";
constexpr wchar_t kBrowser[] = L"C:\\Program Files\\Quelmo Test Browser\\browser.exe";
// Where Windows looks first for an unquoted "C:\Program Files\...": the part before the blank.
constexpr wchar_t kCutShort[] = L"C:\\Program.exe";
constexpr wchar_t kHtmClass[] = L"QuelmoTestBrowserHtml";
constexpr wchar_t kHttpsCommand[] = L"https\\shell\\open\\command";
// A program the shell cannot start, so it fails to open the link.
constexpr wchar_t kMissingBrowser[] = L"\"C:\\Quelmo Test No Browser\\none.exe\" \"%1\"";
// Each registry view a 32-bit or a 64-bit program reads HKEY_CLASSES_ROOT in.
constexpr REGSAM kViews[] = {KEY_WOW64_64KEY, KEY_WOW64_32KEY};

std::wstring RecordOf(const std::wstring& program) { return program + L".ran"; }

// What the marker program recorded when it ran: its command line; nullopt when it did not run.
// Shared every way: Wine's rename that brings the record may still hold it open.
std::optional<std::wstring> CommandLineRecorded(const std::wstring& program)
{
    const HANDLE opened =
        ::CreateFileW(RecordOf(program).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return std::nullopt;
    const UniqueKernelHandle file(opened);
    wchar_t text[4096] = {};
    DWORD read = 0;
    if (!::ReadFile(file.get(), text, sizeof text, &read, nullptr))
        return std::wstring(L"(unreadable)");
    return std::wstring(text, read / sizeof(wchar_t));
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The default value of a key in one view, set for the test and put back as it was afterwards.
class DefaultValueOverride {
public:
    DefaultValueOverride(std::wstring path, REGSAM view) : m_path(std::move(path)), m_view(view)
    {
        m_keyExisted = KeyExists(HKEY_CLASSES_ROOT, m_path, m_view);
        m_old = ReadValue(HKEY_CLASSES_ROOT, m_path, L"", m_view);
    }
    ~DefaultValueOverride()
    {
        if (m_old)
            WriteValue(HKEY_CLASSES_ROOT, m_path, L"", m_old->type, m_old->data.data(),
                       static_cast<DWORD>(m_old->data.size()), m_view);
        else if (m_keyExisted)
            DeleteValue(HKEY_CLASSES_ROOT, m_path, L"", m_view);
        else
            DeleteKeyTree(HKEY_CLASSES_ROOT, m_path, m_view);
    }
    DefaultValueOverride(const DefaultValueOverride&) = delete;
    DefaultValueOverride& operator=(const DefaultValueOverride&) = delete;

    void Set(const std::wstring& text, DWORD type = REG_SZ) const
    {
        const auto bytes = TextBytes(text);
        WriteValue(HKEY_CLASSES_ROOT, m_path, L"", type, bytes.data(), static_cast<DWORD>(bytes.size()), m_view);
    }

private:
    std::wstring m_path;
    REGSAM m_view;
    bool m_keyExisted = false;
    std::optional<RegistryValue> m_old;
};

class BrowserFallbackTest : public QuelmoE2eTest {
protected:
    void SetUp() override
    {
        QuelmoE2eTest::SetUp();
        // The marker program is built beside this test program.
        wchar_t self[MAX_PATH] = {};
        const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        ASSERT_TRUE(length > 0 && length < MAX_PATH);
        std::wstring marker(self, length);
        marker.replace(marker.find_last_of(L'\\') + 1, std::wstring::npos, L"quelmo_browser_marker.exe");
        ASSERT_TRUE(Exists(marker)) << "no marker program beside the tests";

        ASSERT_FALSE(Exists(kCutShort)) << "a C:\\Program.exe of someone else's: left alone";
        ASSERT_TRUE(::CreateDirectoryW(kBrowserFolder, nullptr)) << "error " << ::GetLastError();
        m_plantedFolder = true;
        ASSERT_TRUE(::CopyFileW(marker.c_str(), kBrowser, TRUE));
        ASSERT_TRUE(::CopyFileW(marker.c_str(), kCutShort, TRUE));
        m_plantedCutShort = true;

        for (const REGSAM view : kViews) {
            m_overrides.emplace_back(std::make_unique<DefaultValueOverride>(kHttpsCommand, view));
            m_overrides.back()->Set(kMissingBrowser);
            m_overrides.emplace_back(std::make_unique<DefaultValueOverride>(L".htm", view));
            m_overrides.back()->Set(kHtmClass);
            m_overrides.emplace_back(
                std::make_unique<DefaultValueOverride>(std::wstring(kHtmClass) + L"\\shell\\open\\command", view));
        }
    }

    void TearDown() override
    {
        QuelmoE2eTest::TearDown();
        // Put back in the opposite order: a key both views share ends as it began.
        while (!m_overrides.empty())
            m_overrides.pop_back();
        for (const REGSAM view : kViews)
            DeleteKeyTree(HKEY_CLASSES_ROOT, kHtmClass, view);
        if (m_plantedCutShort) {
            ::DeleteFileW(kCutShort);
            ::DeleteFileW(RecordOf(kCutShort).c_str());
        }
        if (m_plantedFolder) {
            ::DeleteFileW(kBrowser);
            ::DeleteFileW(RecordOf(kBrowser).c_str());
            ::RemoveDirectoryW(kBrowserFolder);
        }
    }

    // The browser's open command, in both views.
    void RegisterBrowser(const std::wstring& command, DWORD type)
    {
        for (size_t i = 2; i < m_overrides.size(); i += 3)
            m_overrides[i]->Set(command, type);
    }

    // Presses the link the way the mouse does.
    void ClickSiteLink()
    {
        HWND link = Item(kLinkSite);
        ASSERT_NE(link, nullptr);
        ::PostMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        ::PostMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    }

private:
    bool m_plantedFolder = false;
    bool m_plantedCutShort = false;
    std::vector<std::unique_ptr<DefaultValueOverride>> m_overrides;
};

TEST_F(BrowserFallbackTest, TheRegisteredBrowserGetsTheTargetNeverAProgramCutShortByABlank)
{
    const struct {
        const char* name;
        const wchar_t* command;
        DWORD type;
    } cases[] = {
        {"unquoted path with blanks", L"C:\\Program Files\\Quelmo Test Browser\\browser.exe %1", REG_SZ},
        {"expandable, unquoted", L"%SystemDrive%\\Program Files\\Quelmo Test Browser\\browser.exe %1",
         REG_EXPAND_SZ},
    };
    const std::wstring expected = L"\"" + std::wstring(kBrowser) + L"\"  " + kSiteTarget;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::DeleteFileW(RecordOf(kBrowser).c_str());
        ::DeleteFileW(RecordOf(kCutShort).c_str());
        ASSERT_NO_FATAL_FAILURE(RegisterBrowser(c.command, c.type));
        ASSERT_NO_FATAL_FAILURE(Start());

        ASSERT_NO_FATAL_FAILURE(ClickSiteLink());

        // Generous: the x86 program and the marker start slowly under emulation.
        // Until a record can be read, not only seen: it comes by a rename.
        const bool ran = WaitUntil(
            [] { return CommandLineRecorded(kBrowser).has_value() || CommandLineRecorded(kCutShort).has_value(); },
            60000);
        EXPECT_EQ(CommandLineRecorded(kCutShort), std::nullopt) << "C:\\Program.exe was started";
        ASSERT_TRUE(ran) << "no program was started";
        EXPECT_EQ(CommandLineRecorded(kBrowser), expected);
        EXPECT_EQ(FindProcessWindow(program->Id(), L"#32770", window), nullptr) << "an error was shown";
        program.reset();
    }
}

}  // namespace
