#pragma once
// The .reg files of an advanced setting, read from its entry in the table: one
// for each value, in the entry's order. Window-free: the staging's listing
// program and the table's native test read the entries through this one reader.

#include "app/SettingsTable.h"

#include <sstream>
#include <string>
#include <vector>

struct RegFile {
    std::string name;   // without ".reg"
    std::string value;  // as the entry writes it; empty where it names none
};

inline std::vector<RegFile> RegFilesOf(const Setting& setting)
{
    std::vector<RegFile> files;
    if (!setting.regFiles)
        return files;
    std::istringstream values(setting.regValues ? setting.regValues : "on=1 off=0");
    std::string entry;
    while (values >> entry) {
        const std::size_t equals = entry.find('=');
        files.push_back({std::string(setting.regFiles) + "-" + entry.substr(0, equals),
                         equals == std::string::npos ? "" : entry.substr(equals + 1)});
    }
    return files;
}
