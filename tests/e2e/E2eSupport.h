#pragma once
#include <cstdio>
#include <string>
void SetQuelmoExePath(const char* path);
