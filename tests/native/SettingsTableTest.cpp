// The table of stored settings: each named once, and the advanced ones, which
// have no box, with a .reg file for each value, as the staging reads them.

#include "app/SettingsTable.h"
#include "tools/RegFiles.h"

#include <gtest/gtest.h>

#include <set>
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

}  // namespace
