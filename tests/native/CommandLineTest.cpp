/*
 * Pins two helpers that take text apart without changing it: one finds what follows the program
 * name in a command line, the other the program's bare name in a path.
 */
#include "platform/CommandLine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ArgumentsCase {
    const wchar_t* commandLine;
    const wchar_t* arguments;
};

TEST(CommandLineTest, ArgumentsAfterProgramName)
{
    // The name ends at its closing quote or, unquoted, at the first blank or tab. Blanks and tabs
    // after it are skipped, but those behind the arguments stay, as in "a  b ". A quote that is
    // never closed takes in the whole rest, so no arguments are left.
    const ArgumentsCase cases[] = {
        {L"", L""},
        {L"Quelmo.exe", L""},
        {L"Quelmo.exe hide", L"hide"},
        {L"Quelmo.exe x", L"x"},
        {L"Quelmo.exe   ", L""},
        {L"Quelmo.exe \t \t", L""},
        {L"Quelmo.exe\thide", L"hide"},
        {L"Quelmo.exe  a  b ", L"a  b "},
        {L"\"C:\\Program Files\\Quelmo\\Quelmo.exe\"", L""},
        {L"\"C:\\Program Files\\Quelmo\\Quelmo.exe\" hide", L"hide"},
        {L"\"C:\\Program Files\\Quelmo\\Quelmo.exe\"  \t ", L""},
        {L"\"C:\\Program Files\\Quelmo\\Quelmo.exe\"hide", L"hide"},
        {L"\"C:\\Program Files\\Quelmo\\Quelmo.exe hide", L""},
        {L"\"", L""},
        {L"\"\" x", L"x"},
        {L"   x", L"x"}, // an empty name, then the blanks
    };
    for (const ArgumentsCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "command line [" << c.commandLine << "]");
        EXPECT_EQ(std::wstring(ArgumentsAfterProgramName(c.commandLine)), c.arguments);
    }
}

TEST(CommandLineTest, ArgumentsAreAViewIntoTheCommandLine)
{
    const std::wstring commandLine = L"\"C:\\a b\\Quelmo.exe\" hide";
    const std::wstring_view arguments = ArgumentsAfterProgramName(commandLine);
    // The last four characters are hide. The view points into the caller's string and is good only
    // while that string lives unchanged.
    EXPECT_EQ(arguments.data(), commandLine.data() + commandLine.size() - 4);
}

struct AppNameCase {
    const wchar_t* path;
    const wchar_t* name;
};

TEST(CommandLineTest, AppNameFromModulePath)
{
    // Both kinds of slash end a folder, and only the final .exe goes, so two.dots.exe keeps its
    // first dot.
    const AppNameCase cases[] = {
        {L"C:\\Program Files\\Quelmo\\Quelmo.exe", L"Quelmo"},
        {L"Quelmo.exe", L"Quelmo"},
        {L"C:\\a.b\\Other.exe", L"Other"},
        {L"C:/tools/Other.EXE", L"Other"},
        {L"C:\\x/y\\Mixed.exe", L"Mixed"},
        {L"noext", L"noext"},
        {L"C:\\dir.d\\noext", L"noext"},
        {L"C:\\dir\\two.dots.exe", L"two.dots"},
        {L"C:\\dir\\", L""},
        {L"", L""},
    };
    for (const AppNameCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "path [" << c.path << "]");
        EXPECT_EQ(AppNameFromModulePath(c.path), c.name);
    }
}

} // namespace
