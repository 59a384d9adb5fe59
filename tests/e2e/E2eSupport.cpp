#include "E2eSupport.h"
void SetQuelmoExePath(const char*) {}
