#pragma once

#include <cstdio>
#include <cstdlib>

// A property a fuzz target holds its parser to: when it fails, say which and stop, so
// libFuzzer keeps the input.
inline void check(bool condition, const char* what = "a property of the parser failed") {
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}
