// The sample plug-in: start and end of the application.
#include <cstdio>

#include "tev/tev_host.h"

extern "C" int app_initialize(TevWord, TevWord, const char*, const char*, TevWchar*) { return 0; }

extern "C" int app_terminate(void) { return std::printf("sample END \n"); }
