#pragma once
// Marks a function whose loop over the samples of a ping is written for the compiler to turn
// into vector code (the same steps for every sample: selects, no branches). Where the compiler
// can, it also makes an AVX2 copy of the function, chosen when the program starts on a
// processor that has it; elsewhere (and in the sanitised builds) the one portable copy.

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define QV_VECTOR_LOOPS __attribute__((target_clones("avx2", "default")))
#else
#define QV_VECTOR_LOOPS
#endif

// As QV_VECTOR_LOOPS, with an AVX-512 copy as well, for a loop whose every sample takes many
// selects (the mask registers spare it the blends): the IBM float conversion of SEG-Y samples.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define QV_WIDE_VECTOR_LOOPS __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define QV_WIDE_VECTOR_LOOPS
#endif

namespace qv {

// Whether the processor runs AVX2, asked once: the hand-written AVX2 loops of a ping's samples
// (display bytes, the gain pass, XTF moduli) run only where it does, the portable loops elsewhere.
inline bool cpuHasAvx2() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
#else
    return false;
#endif
}

}  // namespace qv
