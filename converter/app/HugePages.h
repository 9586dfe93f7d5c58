// Huge pages for the converter's heap, where the system gives them on request.
#pragma once

namespace pouconv {

// A project of some megabytes becomes a tree of millions of small blocks,
// each page of it touched once: with huge pages the system spends a fraction
// of the time on page faults. glibc takes the request from its environment
// when a program starts, so the converter starts once more with it. Does
// nothing when the system hands out huge pages always or never, when the
// environment names the setting already (also the user's own choice), or
// when the program cannot start again.
void RequestHugePages(char **argv);

} // namespace pouconv
