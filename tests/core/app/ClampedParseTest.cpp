#include <gtest/gtest.h>

#include "core/app/ClampedParse.h"

namespace qv {
namespace {

TEST(ClampedParse, Integers) {
    struct Case {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"150", 100}, {"-5", 0}, {"42", 42}, {"0x10", 16}, {"010", 8}, {" 7abc", 7},
        {"abc", std::nullopt}, {"", std::nullopt}, {"99999999999999999999", 100},
    };
    for (const auto& c : cases) EXPECT_EQ(parseClampedInt(c.text, 0, 100), c.value) << c.text;
}

TEST(ClampedParse, Floats) {
    EXPECT_EQ(parseClampedFloat("2.5", 0.f, 10.f), 2.5f);
    EXPECT_EQ(parseClampedFloat("12", 0.f, 10.f), 10.f);
    EXPECT_EQ(parseClampedFloat("-1e9", 0.f, 10.f), 0.f);
    EXPECT_EQ(parseClampedFloat("x", 0.f, 10.f), std::nullopt);
    EXPECT_EQ(parseClampedFloat("nan", 0.f, 10.f), std::nullopt);
}

}  // namespace
}  // namespace qv
