// The table of stored settings: each named once, and the advanced ones, which
// have no box, as the staging script finds them for their .reg files.

#include "app/SettingsTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

namespace {

std::string Narrow(const wchar_t* text)
{
    std::string narrow;
    for (; *text; ++text)
        narrow += static_cast<char>(*text);
    return narrow;
}

TEST(SettingsTableTest, EachValueIsNamedOnceAndEachAdvancedOneIsANumberWithItsOwnFiles)
{
    std::set<std::string> names, stems;
    for (const Setting* setting : kSettings) {
        SCOPED_TRACE(Narrow(setting->name));
        EXPECT_TRUE(names.insert(Narrow(setting->section) + "\\" + Narrow(setting->name)).second) << "named twice";
        if (setting->regFiles) {
            EXPECT_EQ(setting->type, SettingType::Number) << "a .reg pair sets 1 and 0";
            EXPECT_EQ(Narrow(setting->section), "Property");
            EXPECT_EQ(setting->fallback, 0) << "off unless the user switches it on";
            EXPECT_TRUE(stems.insert(setting->regFiles).second) << "two settings share their files";
        }
    }
}

// What scripts/lib/stage-texts.sh writes a pair of .reg files for.
std::string ListedByTheStagingScript()
{
    const std::string command = ". '" QUELMO_SOURCE_DIR "/scripts/lib/advanced-settings.sh' && advanced_settings '" QUELMO_SOURCE_DIR "'";
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
    std::string output;
    std::array<char, 256> chunk{};
    while (pipe && std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe.get()))
        output += chunk.data();
    return output;
}

TEST(SettingsTableTest, TheStagingScriptFindsEveryAdvancedSettingOfTheTable)
{
    std::string expected;
    for (const Setting* setting : kSettings) {
        if (setting->regFiles)
            expected += Narrow(setting->name) + " " + Narrow(setting->section) + " " + setting->regFiles + "\n";
    }
    EXPECT_EQ(ListedByTheStagingScript(), expected);
}

}  // namespace
