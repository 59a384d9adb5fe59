// Prints the .reg files the zips carry, one a line: NAME SECTION FILE VALUE, the
// setting's name and section, the file without ".reg" and the number it sets.
// Built from the table itself, so the staging never reads C++ source.

#include "tools/RegFiles.h"

#include <cstdio>

int main()
{
    // A list cut short would stage too few files: fail rather than end quietly.
    bool written = true;
    for (const Setting* setting : kSettings)
        for (const RegFile& file : RegFilesOf(*setting))
            written = std::printf("%ls %ls %s %s\n", setting->name, setting->section, file.name.c_str(),
                                  file.value.c_str()) >= 0 && written;
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}
