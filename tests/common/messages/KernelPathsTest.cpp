// The one choice of the conversions' path: the widest the processor runs, a forced one while a
// test wants it, and never a path the processor lacks.
#include <gtest/gtest.h>

#include "common/messages/KernelPaths.h"

namespace qv {
namespace {

TEST(KernelPaths, AForcedPathHoldsOnlyWhereTheProcessorRunsIt) {
    const KernelPath own = kernelPath();
    EXPECT_TRUE(processorRuns(own));
    EXPECT_TRUE(processorRuns(KernelPath::Portable));
    for (const KernelPath path : {KernelPath::Portable, KernelPath::Avx2, KernelPath::Avx512}) {
        SCOPED_TRACE(kernelPathName(path));
        // The processor's own choice is its widest path.
        EXPECT_EQ(processorRuns(path), path <= own);
        EXPECT_EQ(forceKernelPath(path), processorRuns(path));
        EXPECT_EQ(kernelPath(), processorRuns(path) ? path : own);
        forgetForcedKernelPath();
        EXPECT_EQ(kernelPath(), own);
    }
    // A refused path leaves a forced one in place.
    ASSERT_TRUE(forceKernelPath(KernelPath::Portable));
    if (!processorRuns(KernelPath::Avx512)) {
        EXPECT_FALSE(forceKernelPath(KernelPath::Avx512));
        EXPECT_EQ(kernelPath(), KernelPath::Portable);
    }
    forgetForcedKernelPath();
}

}  // namespace
}  // namespace qv
