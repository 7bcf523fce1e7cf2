#pragma once
// The conversions of a ping's samples that have more than one path: a portable loop, copies of
// it compiled for wider vector units, and hand-written AVX2 loops, all giving the same results
// word for word. Which path runs is decided here alone, from the processor's features read once;
// each conversion has one dispatch point that asks kernelPath() and takes its widest copy up to
// that level (a conversion with no AVX-512 copy takes its AVX2 one there).
//
// A copy is a function with the path's target attribute whose body is an always-inlined
// function: the compiler builds the loop once for each instruction set, and every copy can be
// called, and tested, on a processor that has its instructions.

namespace qv {

enum class KernelPath { Portable, Avx2, Avx512 };

// "Portable", "Avx2", "Avx512".
const char* kernelPathName(KernelPath path);

// Whether this build has the path's copies and the processor runs their instructions.
bool processorRuns(KernelPath path);

// The path the conversions take: the widest the processor runs, unless a test forced another.
KernelPath kernelPath();

// Test seam: makes every conversion take `path` from now on (for the whole process). Refused,
// changing nothing, where the processor does not run it. forgetForcedKernelPath goes back to
// the processor's own choice.
bool forceKernelPath(KernelPath path);
void forgetForcedKernelPath();

}  // namespace qv

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QV_KERNEL_PATHS 1
// The AVX2 copies, for processors with AVX2.
#define QV_AVX2_PATH __attribute__((target("avx2")))
// The AVX-512 copies: the x86-64-v4 level's vector instructions, each one processorRuns checks.
#define QV_AVX512_PATH __attribute__((target("avx2,fma,bmi,bmi2,avx512f,avx512bw,avx512vl,avx512dq,avx512cd")))
#endif
// The body a path's copy inlines (so that it is compiled with that copy's instructions).
#define QV_PATH_BODY [[gnu::always_inline]] inline
