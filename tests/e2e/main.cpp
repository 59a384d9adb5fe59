/*
 * Runs the GoogleTest suite on the program named on the command line, or returns 2 before any test
 * if the setup fails.
 */
#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    // Takes GoogleTest's own options out of argv, leaving the path at argv[1].
    testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stdout, "usage: %s PATH/TO/Quelmo.exe [gtest options]\n", argv[0]);
        return 2;
    }
    if (!SetQuelmoExePath(argv[1])) {
        std::fprintf(stdout, "%s: %s is not a Windows program for x86 or x86_64\n", argv[0], argv[1]);
        return 2;
    }
    if (!EnableCallTrace()) {
        std::fprintf(stdout, "%s: QUELMO_CALL_TRACE names no file for Wine's trace of the program's calls\n", argv[0]);
        return 2;
    }
    return RUN_ALL_TESTS();
}
