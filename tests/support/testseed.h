// The seed of a random test: NOXA_TEST_SEED when it is set, else the given
// default or a new one each run. It is printed, so that a failing run can be
// replayed with NOXA_TEST_SEED=<seed>.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>

namespace testseed {

inline unsigned seed(const char *test, std::optional<unsigned> fallback = std::nullopt)
{
    unsigned s = 0;
    if (const char *given = std::getenv("NOXA_TEST_SEED"); given && *given)
        s = unsigned(std::strtoul(given, nullptr, 0));
    else
        s = fallback ? *fallback : std::random_device{}();
    std::printf("%s: seed %u (NOXA_TEST_SEED=%u replays it)\n", test, s, s);
    std::fflush(stdout);
    return s;
}

} // namespace testseed
