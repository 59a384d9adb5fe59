// Starts Quelmo.exe and the floor program alternately, measures each run and prints
// the medians of both and their ratios. Meant for Wine, where some of the usual
// counters are missing or wrong; see the notes at each measurement.
//
// quelmo_bench.exe RELEASE_EXE FLOOR_EXE [PAIRS] [IDLE_SECONDS] [LABEL] [--tray] [--out=FILE]
//
// --tray      wait for a notification area first and stop if none comes: without one
//             the add of the tray icon fails and Quelmo retries it, which is not
//             what users get
// --out=FILE  write everything there: a program started inside Wine's virtual
//             desktop has no output of its own

#include "platform/Handles.h"

#include <windows.h>
#include <psapi.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Run {
    double idleMs = 0;       // CreateProcess until WaitForInputIdle returns
    double readyMs = 0;      // until then and its dialog exists: Wine may report idle earlier
    double privateKb = 0;    // PagefileUsage: Wine reports PrivateUsage as 0
    double workingSetKb = 0;
    double startCpuMs = 0;   // kernel and user time used up to the idle window
    double idleCpuMs = 0;    // kernel and user time over the idle window
    double watchCpuMs = 0;   // Quelmo only: over as long again, with a StayOff watch running
    double coverCpuMs = 0;   // Quelmo only: over as long again, with "Blank"'s covers up
};

struct Options {
    std::wstring release;
    std::wstring floor;
    int pairs = 15;
    int idleSeconds = 5;
    std::wstring label = L"x64";
    std::wstring output;
    bool tray = false;
};

double NowMs()
{
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency);
}

// The head of the documented SYSTEM_PROCESS_INFORMATION record, with the times that
// winternl.h hides in its reserved bytes.
struct ProcessRecord {
    ULONG NextEntryOffset;
    ULONG NumberOfThreads;
    LARGE_INTEGER WorkingSetPrivateSize;
    ULONG HardFaultCount;
    ULONG NumberOfThreadsHighWatermark;
    ULONGLONG CycleTime;
    LARGE_INTEGER CreateTime;
    LARGE_INTEGER UserTime;
    LARGE_INTEGER KernelTime;
    USHORT NameLength;
    USHORT NameMaximumLength;
    PWSTR NameBuffer;
    LONG BasePriority;
    HANDLE UniqueProcessId;
};

using QuerySystemInformation = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
constexpr ULONG kSystemProcessInformation = 5;
constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);

QuerySystemInformation LoadQuery()
{
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll ? reinterpret_cast<QuerySystemInformation>(
                       reinterpret_cast<void*>(::GetProcAddress(ntdll, "NtQuerySystemInformation")))
                 : nullptr;
}

// Wine's GetProcessTimes on another process answers with the caller's own times, so
// the process list, which the server fills per process, is asked instead. In ms; -1 if absent.
double CpuMs(DWORD processId)
{
    static const QuerySystemInformation query = LoadQuery();
    if (!query)
        return -1;
    static std::vector<unsigned char> buffer(1 << 16);
    LONG status = 0;
    for (;;) {
        ULONG needed = 0;
        status = query(kSystemProcessInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status != kInfoLengthMismatch)
            break;
        buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + 4096));
    }
    if (status < 0)
        return -1;
    std::size_t offset = 0;
    for (;;) {
        ProcessRecord record;
        std::memcpy(&record, buffer.data() + offset, sizeof record);
        if (reinterpret_cast<ULONG_PTR>(record.UniqueProcessId) == processId)
            return static_cast<double>(record.KernelTime.QuadPart + record.UserTime.QuadPart) / 10000.0;
        if (record.NextEntryOffset == 0)
            return -1;
        offset += record.NextEntryOffset;
    }
}

struct WindowSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK MatchDialog(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    wchar_t className[16] = {};
    ::GetClassNameW(window, className, 16);
    if (owner == search->processId && std::wcscmp(className, L"#32770") == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindDialog(DWORD processId)
{
    WindowSearch search{processId, nullptr};
    ::EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

constexpr DWORD kSettleMs = 1000;

// A display-off command from the tray menu with the setting stored: a StayOff
// watch then runs, or "Blank"'s covers are up, with no input at all, which must
// cost nothing either. The setting goes again afterwards.
double CommandCpuMs(DWORD processId, HWND dialog, int idleSeconds, const wchar_t* setting)
{
    const DWORD on = 1;
    if (::RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Quelmo\\Quelmo\\Property", setting, REG_DWORD, &on,
                          sizeof on) != ERROR_SUCCESS)
        return -1;
    ::PostMessageW(dialog, WM_COMMAND, 32772, 0);
    // Its second, and the command.
    ::Sleep(2000);
    const double before = CpuMs(processId);
    ::Sleep(static_cast<DWORD>(idleSeconds) * 1000);
    const double after = CpuMs(processId);
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Quelmo\\Quelmo\\Property", setting);
    return before < 0 || after < 0 ? -1 : after - before;
}

bool Measure(const std::wstring& exe, int idleSeconds, Run& run, bool watch)
{
    // The shell and the server are still tidying up after the last run (its taskbar
    // button, its tray icon): let that pass so it is not charged to this one.
    ::Sleep(kSettleMs);
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const double start = NowMs();
    if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &info)) {
        std::fwprintf(stderr, L"cannot start %ls: error %lu\n", exe.c_str(), ::GetLastError());
        return false;
    }
    const UniqueKernelHandle process(info.hProcess);
    const UniqueKernelHandle thread(info.hThread);

    const DWORD idle = ::WaitForInputIdle(process.get(), 15000);
    run.idleMs = NowMs() - start;
    HWND dialog = nullptr;
    while (!(dialog = FindDialog(info.dwProcessId)) && NowMs() - start < 15000)
        ::Sleep(1);
    run.readyMs = NowMs() - start;
    if (idle != 0 || !dialog) {
        std::fwprintf(stderr, L"%ls never became ready (wait %lu, window %p)\n", exe.c_str(), idle,
                      static_cast<void*>(dialog));
        ::TerminateProcess(process.get(), 1);
        return false;
    }

    // Let start-up work finish (the first paint, Wine's own helpers) before the idle window.
    ::Sleep(1000);
    const double cpuBefore = CpuMs(info.dwProcessId);
    ::Sleep(static_cast<DWORD>(idleSeconds) * 1000);
    const double cpuAfter = CpuMs(info.dwProcessId);
    run.startCpuMs = cpuBefore;
    run.idleCpuMs = cpuBefore < 0 || cpuAfter < 0 ? -1 : cpuAfter - cpuBefore;

    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (::GetProcessMemoryInfo(process.get(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory)) {
        run.privateKb = static_cast<double>(memory.PagefileUsage) / 1024.0;
        run.workingSetKb = static_cast<double>(memory.WorkingSetSize) / 1024.0;
    }
    if (watch) {
        run.watchCpuMs = CommandCpuMs(info.dwProcessId, dialog, idleSeconds, L"StayOff");
        run.coverCpuMs = CommandCpuMs(info.dwProcessId, dialog, idleSeconds, L"Blank");
        // The same command lifts the covers.
        ::PostMessageW(dialog, WM_COMMAND, 32772, 0);
    }

    // The way a user ends it: close the dialog, then the process must end by itself.
    ::PostMessageW(dialog, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(process.get(), 10000) != WAIT_OBJECT_0) {
        std::fwprintf(stderr, L"%ls did not end after WM_CLOSE\n", exe.c_str());
        ::TerminateProcess(process.get(), 1);
        return false;
    }
    return true;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

template <class Field>
std::vector<double> Column(const std::vector<Run>& runs, Field field)
{
    std::vector<double> values;
    for (const Run& run : runs)
        values.push_back(run.*field);
    return values;
}

double FileKb(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return -1;
    return static_cast<double>((static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow) / 1024.0;
}

// The ratio of the medians, and the median of each pair's own ratio: runs side by side
// share the machine's load, so the second is steadier when other work comes and goes.
template <class Field>
void PrintRow(const wchar_t* name, const wchar_t* unit, const std::vector<Run>& release,
              const std::vector<Run>& floor, Field field)
{
    const double releaseMedian = Median(Column(release, field));
    const double floorMedian = Median(Column(floor, field));
    std::vector<double> pairRatios;
    for (std::size_t i = 0; i < release.size() && i < floor.size(); ++i) {
        if (floor[i].*field > 0)
            pairRatios.push_back(release[i].*field / (floor[i].*field));
    }
    std::wprintf(L"%-20ls %10.1f %10.1f", name, releaseMedian, floorMedian);
    if (floorMedian > 0)
        std::wprintf(L" %8.3f", releaseMedian / floorMedian);
    else
        std::wprintf(L" %8ls", L"-");
    if (!pairRatios.empty())
        std::wprintf(L" %10.3f", Median(pairRatios));
    else
        std::wprintf(L" %10ls", L"-");
    std::wprintf(L"  %ls\n", unit);
}

bool ParseOptions(int argc, wchar_t** argv, Options& options)
{
    std::vector<std::wstring> positional;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--tray")
            options.tray = true;
        else if (arg.rfind(L"--out=", 0) == 0)
            options.output = arg.substr(6);
        else if (arg.rfind(L"--", 0) == 0)
            return false;
        else
            positional.push_back(arg);
    }
    if (positional.size() < 2)
        return false;
    options.release = positional[0];
    options.floor = positional[1];
    if (positional.size() > 2)
        options.pairs = std::max(1, _wtoi(positional[2].c_str()));
    if (positional.size() > 3)
        options.idleSeconds = std::max(1, _wtoi(positional[3].c_str()));
    if (positional.size() > 4)
        options.label = positional[4];
    return true;
}

// The shell's taskbar, whose notification area takes the icons.
HWND WaitForTray(int seconds)
{
    const double start = NowMs();
    HWND tray = nullptr;
    while (!(tray = ::FindWindowW(L"Shell_TrayWnd", nullptr)) && NowMs() - start < seconds * 1000.0)
        ::Sleep(50);
    return tray;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fwprintf(stderr, L"usage: quelmo_bench RELEASE_EXE FLOOR_EXE [PAIRS] [IDLE_SECONDS] [LABEL] "
                              L"[--tray] [--out=FILE]\n");
        return 2;
    }
    if (!options.output.empty()) {
        // Both go to one file, sharing its position, in the order they happen.
        if (!_wfreopen(options.output.c_str(), L"w", stdout) || _dup2(_fileno(stdout), _fileno(stderr)) != 0)
            return 2;
    }
    const HWND tray = WaitForTray(options.tray ? 30 : 0);
    std::wprintf(L"%ls: notification area %ls\n", options.label.c_str(), tray ? L"present" : L"missing");
    std::fflush(stdout);
    if (options.tray && !tray)
        return 1;
    if (tray) {
        // The taskbar is made before it is drawn; let it settle so the first run meets a working tray.
        ::Sleep(1000);
    }

    // Only pairs with both runs complete, so index i of each is one pair.
    std::vector<Run> release;
    std::vector<Run> floor;
    int failures = 0;
    for (int pair = 0; pair < options.pairs; ++pair) {
        // Who goes first alternates too, so neither always follows the other's exit.
        const bool releaseFirst = pair % 2 == 0;
        Run runs[2];
        bool complete = true;
        for (int turn = 0; turn < 2; ++turn) {
            const bool isRelease = (turn == 0) == releaseFirst;
            Run& run = runs[isRelease ? 0 : 1];
            if (Measure(isRelease ? options.release : options.floor, options.idleSeconds, run, isRelease)) {
                std::wprintf(L"%ls pair %2d %-7ls input idle %7.1f ms  ready %7.1f ms  private %7.0f KB  "
                             L"working set %7.0f KB  start cpu %6.1f ms  idle cpu %5.1f ms  watching %5.1f ms  covered %5.1f ms\n",
                             options.label.c_str(), pair + 1, isRelease ? L"Quelmo" : L"floor", run.idleMs,
                             run.readyMs, run.privateKb, run.workingSetKb, run.startCpuMs, run.idleCpuMs,
                             run.watchCpuMs, run.coverCpuMs);
            } else {
                ++failures;
                complete = false;
            }
            std::fflush(stdout);
        }
        if (complete) {
            release.push_back(runs[0]);
            floor.push_back(runs[1]);
        }
    }

    std::wprintf(L"\n%ls: medians of %zu pairs, %d s idle each\n", options.label.c_str(), release.size(),
                 options.idleSeconds);
    std::wprintf(L"%-20ls %10ls %10ls %8ls %10ls\n", L"", L"Quelmo", L"floor", L"ratio", L"pair ratio");
    PrintRow(L"start to input idle", L"ms", release, floor, &Run::idleMs);
    PrintRow(L"start to ready", L"ms", release, floor, &Run::readyMs);
    PrintRow(L"private memory", L"KB", release, floor, &Run::privateKb);
    PrintRow(L"working set", L"KB", release, floor, &Run::workingSetKb);
    PrintRow(L"start-up cpu", L"ms", release, floor, &Run::startCpuMs);
    PrintRow(L"idle cpu", L"ms", release, floor, &Run::idleCpuMs);
    // The median would hide a run that woke up now and then; the sum shows it.
    double releaseIdle = 0;
    double floorIdle = 0;
    double watching = 0;
    double covered = 0;
    for (std::size_t i = 0; i < release.size(); ++i) {
        releaseIdle += release[i].idleCpuMs;
        floorIdle += floor[i].idleCpuMs;
        watching += release[i].watchCpuMs;
        covered += release[i].coverCpuMs;
    }
    std::wprintf(L"%-20ls %10.1f %10.1f %8ls %10ls  ms\n", L"idle cpu, all runs", releaseIdle, floorIdle, L"", L"");
    std::wprintf(L"%-20ls %10.1f %10ls %8ls %10ls  ms\n", L"watching, all runs", watching, L"", L"", L"");
    std::wprintf(L"%-20ls %10.1f %10ls %8ls %10ls  ms\n", L"covered, all runs", covered, L"", L"", L"");
    const double releaseKb = FileKb(options.release);
    const double floorKb = FileKb(options.floor);
    std::wprintf(L"%-20ls %10.1f %10.1f %8.3f %10ls  KB\n", L"exe size", releaseKb, floorKb,
                 floorKb > 0 ? releaseKb / floorKb : 0.0, L"");
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}
