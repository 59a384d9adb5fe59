// The table of stored settings: each named once, and the advanced ones, which
// have no box, as the staging script finds them for their .reg files, one a value.

#include "app/SettingsTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Narrow(const wchar_t* text)
{
    std::string narrow;
    for (; *text; ++text)
        narrow += static_cast<char>(*text);
    return narrow;
}

struct RegFile {
    std::string name;  // without ".reg"
    std::string value;
};

// The files the table names for an advanced setting, in order.
std::vector<RegFile> RegFilesOf(const Setting& setting)
{
    std::vector<RegFile> files;
    std::istringstream values(setting.regValues ? setting.regValues : "on=1 off=0");
    std::string entry;
    while (values >> entry) {
        const std::size_t equals = entry.find('=');
        files.push_back({std::string(setting.regFiles) + "-" + entry.substr(0, equals),
                         equals == std::string::npos ? "" : entry.substr(equals + 1)});
    }
    return files;
}

TEST(SettingsTableTest, EachValueIsNamedOnceAndEachAdvancedOneIsANumberWithAFileForEachValue)
{
    std::set<std::string> names, stems, files;
    for (const Setting* setting : kSettings) {
        SCOPED_TRACE(Narrow(setting->name));
        EXPECT_TRUE(names.insert(Narrow(setting->section) + "\\" + Narrow(setting->name)).second) << "named twice";
        if (setting->regFiles) {
            EXPECT_EQ(setting->type, SettingType::Number) << "a .reg pair sets 1 and 0";
            EXPECT_EQ(Narrow(setting->section), "Property");
            EXPECT_EQ(setting->fallback, 0) << "off unless the user switches it on";
            EXPECT_TRUE(stems.insert(setting->regFiles).second) << "two settings share their files";
            std::set<std::string> values;
            const std::vector<RegFile> own = RegFilesOf(*setting);
            EXPECT_GE(own.size(), 2u);
            for (const RegFile& file : own) {
                EXPECT_TRUE(files.insert(file.name).second) << file.name << " named twice";
                EXPECT_TRUE(values.insert(file.value).second) << file.value << " set by two files";
                EXPECT_FALSE(file.value.empty()) << file.name << " sets no value";
                EXPECT_EQ(file.value.find_first_not_of("0123456789"), std::string::npos) << file.name;
            }
            // The way back is always there.
            if (!own.empty()) {
                EXPECT_EQ(own.back().value, "0") << "the last file does not switch it off";
            }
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
            for (const RegFile& file : RegFilesOf(*setting))
                expected += Narrow(setting->name) + " " + Narrow(setting->section) + " " + file.name + " " + file.value + "\n";
    }
    EXPECT_EQ(ListedByTheStagingScript(), expected);
}

}  // namespace
