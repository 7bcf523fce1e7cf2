// Proves the sanitizer set-up can fail a run: an out-of-bounds read must be caught.

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define QV_HAS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_HAS_ASAN 1
#endif
#endif

namespace {

[[maybe_unused]] __attribute__((noinline)) int readPastEnd(int index) {
    int* block = static_cast<int*>(std::malloc(4 * sizeof(int)));
    for (int i = 0; i < 4; ++i) block[i] = i;
    volatile int* p = block;
    int v = p[index];
    std::free(block);
    return v;
}

TEST(SanitizerDeathTest, OutOfBoundsReadIsReported) {
#ifndef QV_HAS_ASAN
    GTEST_SKIP() << "not an AddressSanitizer build";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(readPastEnd(4), "AddressSanitizer: heap-buffer-overflow");
    // Injected failure: QV_INJECT_SANITIZER_FAILURE=1 makes this test read out of bounds
    // itself, which must turn the CTest run red.
    if (std::getenv("QV_INJECT_SANITIZER_FAILURE")) readPastEnd(4);
#endif
}

}  // namespace
