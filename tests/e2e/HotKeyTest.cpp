/*
 * Starts the program hidden and probes from outside which ALT combination is registered:
 * AltHotKeyError gives ERROR_HOTKEY_ALREADY_REGISTERED for a held key and 0 for a free one. One
 * suite stores a "Hot" name before the start and probes keys of both kinds. The other tests set up
 * a rival for ALT+E, either a second instance started later or a holder inside the test that
 * registers first. Whether a press had its effect is read from the display-off commands traced
 * under each process id.
 */
#include "E2eSupport.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct HeldKeyCase {
    const char* name;
    // nullopt stands for no stored value, a case apart from an empty string; the table expects
    // ALT+E for both.
    std::optional<std::wstring> storedHot;
    std::vector<UINT> held;
    std::vector<UINT> free;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise dump the struct's bytes.
void PrintTo(const HeldKeyCase& c, std::ostream* out)
{
    *out << c.name;
}

class HeldHotKeyTest : public QuelmoE2eTest, public ::testing::WithParamInterface<HeldKeyCase> {};

TEST_P(HeldHotKeyTest, HoldsOnlyTheStoredCombination)
{
    ASSERT_NO_FATAL_FAILURE(StoreSetting(L"Hot", GetParam().storedHot));
    ASSERT_NO_FATAL_FAILURE(Start(L"hide"));

    for (UINT key : GetParam().held)
        EXPECT_EQ(AltHotKeyError(key), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED))
            << "another program could take ALT+" << key;
    // Catches a default registered beside the stored key: with "ALT+F2" stored, F2 must be refused
    // and 'E' must still be obtainable.
    for (UINT key : GetParam().free)
        EXPECT_EQ(AltHotKeyError(key), 0u) << "ALT+" << key << " is held";
}

INSTANTIATE_TEST_SUITE_P(
    StoredNames, HeldHotKeyTest,
    ::testing::Values(HeldKeyCase{"NothingStored", std::nullopt, {'E'}, {VK_F2}},
                      HeldKeyCase{"Empty", L"", {'E'}, {VK_F2}},
                      HeldKeyCase{"AltF2", L"ALT+F2", {VK_F2}, {'E'}},
                      HeldKeyCase{"AltZ", L"ALT+Z", {'Z'}, {'E'}},
                      // Names are compared exactly: these stand for no key at all.
                      HeldKeyCase{"LowerCase", L"alt+f2", {}, {'E', VK_F2}},
                      HeldKeyCase{"TrailingBlank", L"ALT+Z ", {}, {'E', 'Z'}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuelmoE2eTest, SecondInstanceDoesNotTakeTheHotKeyFromTheFirst)
{
    ASSERT_NO_FATAL_FAILURE(Start(L"hide"));
    // Started after the first instance, which by then has its window and its claim on ALT+E.
    QuelmoProcess second(QuelmoExePath(), L"hide");
    ASSERT_TRUE(second.Started());
    HWND secondWindow = second.FindMainWindow();
    ASSERT_NE(secondWindow, nullptr);
    ASSERT_GE(ProbeMs(secondWindow), 0);

    // The first one's hot key still works; the second one runs on without it.
    ASSERT_NO_FATAL_FAILURE(PressAltWith('E'));
    // Waiting for the first one's command gives the press time to take effect, so the empty list
    // for the second one below means something.
    EXPECT_EQ(calls.WaitForMonitorOff(program->Id(), 1).size(), 1u);
    EXPECT_GE(ProbeMs(secondWindow), 0);
    EXPECT_EQ(calls.MonitorOffTicks(second.Id()), std::vector<ULONGLONG>{});
    EXPECT_FALSE(second.Exited());
    second.End();
    EXPECT_TRUE(second.Exited());
}

// Another program holds ALT+E when Quelmo starts. It runs on without the key,
// and a save in the settings registers the key chosen there.
struct TakenKeyCase {
    const char* name;
    const wchar_t* chosen;
    // Must be the virtual-key code of the key named in chosen, as VK_F3 is for "ALT+F3".
    WORD chosenKey;
    bool releasedBeforeSave;
};

void PrintTo(const TakenKeyCase& c, std::ostream* out)
{
    *out << c.name;
}

class TakenHotKeyTest : public QuelmoFormTest, public ::testing::WithParamInterface<TakenKeyCase> {};

TEST_P(TakenHotKeyTest, ProgramRunsWithoutItAndSaveRegistersTheChosenKey)
{
    const TakenKeyCase& taken = GetParam();
    // Has to be registered before Start, or the program would get ALT+E itself.
    HeldAltHotKey other('E');
    ASSERT_TRUE(other.Held()) << "ALT+E is held already, error " << ::GetLastError();
    ASSERT_NO_FATAL_FAILURE(Start(L"hide"));
    ASSERT_TRUE(WaitUntil([&] { return !Visible(); }));
    // The refusal leaves its line for a debugger.
    const std::vector<std::string> debugLines = calls.DebugLines(program->Id());
    // 1409 is ERROR_HOTKEY_ALREADY_REGISTERED. The trace writes the line's newline as a backslash
    // and an n, hence the doubled backslash.
    EXPECT_NE(std::find(debugLines.begin(), debugLines.end(), "Quelmo: RegisterHotKey failed, error 1409\\n"),
              debugLines.end());

    // The key reaches the program that holds it, and Quelmo does nothing.
    ASSERT_NO_FATAL_FAILURE(PressAltWith('E'));
    EXPECT_TRUE(other.Received()) << "the holder did not get its key";
    // With no delay stored the command is due about one second after a press, so two seconds
    // without one are enough.
    EXPECT_TRUE(calls.WaitForMonitorOff(program->Id(), 1, 2000).empty()) << "Quelmo acted on a key it does not hold";
    EXPECT_FALSE(program->Exited());

    PostTray(WM_LBUTTONDOWN);
    ASSERT_TRUE(WaitUntil([&] { return Visible(); })) << "the tray click did not show the window";
    ASSERT_TRUE(Repainted(window));

    if (taken.releasedBeforeSave) {
        other.Release();
        // Nothing takes the key behind the user's back: it stays free until the save.
        ASSERT_EQ(AltHotKeyError('E'), 0u);
    }
    ASSERT_NO_FATAL_FAILURE(Choose(taken.chosen));
    PressSave();
    ASSERT_TRUE(WaitUntil([&] { return !Visible(); })) << "save did not hide the window";
    EXPECT_EQ(MessageBoxWindow(), nullptr);

    // In the freed case ALT+E was just seen to be free, so whoever holds it now took it through
    // the save.
    EXPECT_EQ(AltHotKeyError(taken.chosenKey), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
    ASSERT_NO_FATAL_FAILURE(PressAltWith(taken.chosenKey));
    EXPECT_EQ(calls.WaitForMonitorOff(program->Id(), 1).size(), 1u) << "the saved key does not switch the display off";
    EXPECT_FALSE(program->Exited());
}

INSTANTIATE_TEST_SUITE_P(Saves, TakenHotKeyTest,
                         ::testing::Values(TakenKeyCase{"SameKeyOnceFreed", L"ALT+E", 'E', true},
                                           TakenKeyCase{"OtherKeyWhileHeld", L"ALT+F3", VK_F3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
