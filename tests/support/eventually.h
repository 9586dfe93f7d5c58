#pragma once
// Waiting for a condition in the tests, never for a fixed time.

#include <chrono>
#include <thread>

// Whether f() holds within the limit, asked again every few milliseconds.
template<typename F>
bool eventually(F f, std::chrono::milliseconds limit = std::chrono::milliseconds(10000))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (f())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return f();
}
