#pragma once
// A failed allocation in a view ends the program after the "Out of Memory" box, with the exit
// code of what could not be had (tests record the box and carry on).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "platform/MessageBoxService.h"

namespace qv {

inline void exitOutOfMemory(int exitCode) {
    platform::MessageBoxService::instance().fatalExit("Memory Allocation Error", "Out of Memory",
                                                      exitCode);
}

// A new T, or null after the box and exitCode when the memory cannot be had.
template <class T>
std::unique_ptr<T> newOrExit(int exitCode) {
    std::unique_ptr<T> p(new (std::nothrow) T);
    if (!p) exitOutOfMemory(exitCode);
    return p;
}

// A copy of n display values, or null after the box and exitCode.
inline std::unique_ptr<uint8_t[]> copyOrExit(const uint8_t* values, size_t n, int exitCode) {
    std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[n]);
    if (!copy) {
        exitOutOfMemory(exitCode);
        return nullptr;
    }
    if (n > 0) std::memcpy(copy.get(), values, n);
    return copy;
}

}  // namespace qv
