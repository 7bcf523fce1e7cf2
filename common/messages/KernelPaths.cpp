/*
 * Chooses the path for the conversions from processor features probed once, unless a forced path
 * is stored in the atomic. forceKernelPath stores only a path the processor runs, so kernelPath
 * can cast the stored number back without checking it again.
 */
#include "common/messages/KernelPaths.h"

#include <atomic>

namespace qv {

namespace {

#if defined(QV_KERNEL_PATHS)
bool readAvx2() { return __builtin_cpu_supports("avx2"); }

bool readAvx512() {
    // Tests each feature named in QV_AVX512_PATH, because the compiler may use any of them in
    // those copies; a missing one could end in an illegal instruction.
    return readAvx2() && __builtin_cpu_supports("fma") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
           __builtin_cpu_supports("avx512cd");
}
#endif

KernelPath widestPath() {
#if defined(QV_KERNEL_PATHS)
    // Initialised by the first caller, thread-safely; later calls reuse the result.
    static const KernelPath widest = readAvx512() ? KernelPath::Avx512 : readAvx2() ? KernelPath::Avx2
                                                                                    : KernelPath::Portable;
    return widest;
#else
    return KernelPath::Portable;
#endif
}

// -1: none forced. Read on every conversion of a trace, from any thread: relaxed, as a test
// forces a path before it converts.
std::atomic<int> forced{-1};

}  // namespace

const char* kernelPathName(KernelPath path) {
    switch (path) {
        case KernelPath::Portable:
            return "Portable";
        case KernelPath::Avx2:
            return "Avx2";
        case KernelPath::Avx512:
            return "Avx512";
    }
    return "Portable";
}

// Relies on the enumerators running from narrowest to widest: with Avx2 (1) widest, Portable (0)
// passes and Avx512 (2) fails.
bool processorRuns(KernelPath path) { return path <= widestPath(); }

KernelPath kernelPath() {
    const int f = forced.load(std::memory_order_relaxed);
    return f < 0 ? widestPath() : static_cast<KernelPath>(f);
}

bool forceKernelPath(KernelPath path) {
    if (!processorRuns(path)) return false;
    forced.store(static_cast<int>(path), std::memory_order_relaxed);
    return true;
}

void forgetForcedKernelPath() { forced.store(-1, std::memory_order_relaxed); }

}  // namespace qv
