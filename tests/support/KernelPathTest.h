#pragma once
// The conversions that choose their path by the processor, tested on each path: a test of a
// KernelPathTest fixture runs once for every path, forced where the processor runs it and
// skipped where it does not (the skip names the path).

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/messages/KernelPaths.h"

namespace qv::test {

class KernelPathTest : public testing::TestWithParam<KernelPath> {
protected:
    void SetUp() override {
        if (!forceKernelPath(GetParam())) {
            GTEST_SKIP() << "this processor does not run the " << kernelPathName(GetParam()) << " path";
        }
    }
    void TearDown() override { forgetForcedKernelPath(); }
};

inline std::string kernelPathTestName(const testing::TestParamInfo<KernelPath>& info) {
    return kernelPathName(info.param);
}

// The edges of a word's layout: every value of the bits above `lowBits`, each with one of the
// `low` patterns below them (an exponent field and its fraction's edges, say).
struct WordEdges {
    int lowBits = 0;
    std::vector<uint32_t> low;
};

// The 32-bit words a conversion is checked over: the edges, then a sweep of all 2^32 words at a
// fixed odd stride, which meets every exponent and every low bit pattern. The stride keeps a
// path's test to a quarter of a million words, quick under the sanitizers.
inline std::vector<uint32_t> edgeAndSweepWords(std::initializer_list<WordEdges> edges) {
    std::vector<uint32_t> words;
    for (const WordEdges& e : edges) {
        for (uint64_t high = 0; high < (uint64_t{1} << (32 - e.lowBits)); ++high) {
            for (const uint32_t low : e.low) words.push_back(static_cast<uint32_t>(high << e.lowBits) | low);
        }
    }
    constexpr uint64_t kStride = 16411;
    for (uint64_t w = 0; w < (uint64_t{1} << 32); w += kStride) words.push_back(static_cast<uint32_t>(w));
    words.push_back(0xFFFFFFFFu);
    return words;
}

}  // namespace qv::test

// Instantiates a KernelPathTest fixture's tests for every path.
#define QV_TEST_EVERY_KERNEL_PATH(fixture)                                                              \
    INSTANTIATE_TEST_SUITE_P(Paths, fixture,                                                            \
                             testing::Values(qv::KernelPath::Portable, qv::KernelPath::Avx2,            \
                                             qv::KernelPath::Avx512),                                   \
                             qv::test::kernelPathTestName)
