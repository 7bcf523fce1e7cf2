/*
 * Exercises the one shared message box service in its two modes without opening a window. While
 * recording, it notes each box and returns a preset answer; otherwise, with no presenter, it
 * declines choices and a fatal exit ends the process. Since the service outlives each test, the
 * fixture sets recording up and puts it back afterwards.
 */
#include <gtest/gtest.h>

#include "platform/MessageBoxService.h"

namespace qv::platform {
namespace {

class MessageBoxServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        svc.setRecording(true);
        svc.clearRecords();
    }
    // Later tests use the same instance, and those without this fixture need recording off.
    void TearDown() override {
        svc.setRecording(false);
        svc.setRecordedAnswer(BoxResult::Ok);
    }
    MessageBoxService& svc = MessageBoxService::instance();
};

TEST_F(MessageBoxServiceTest, RecordsBoxesAndAnswersAsTold) {
    svc.setRecordedAnswer(BoxResult::No);
    EXPECT_EQ(svc.show("Quorvane", "Save settings?", BoxButtons::YesNo), BoxResult::No);
    auto r = svc.records();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].caption, "Quorvane");
    EXPECT_EQ(r[0].text, "Save settings?");
    EXPECT_FALSE(r[0].fatal);
}

// Without a presenter (the offscreen platform, an unattended run) nobody answers: every choice
// is declined, so no box's "OK" changes anything on the operator's behalf.
TEST(MessageBoxServiceUnattended, ChoicesAreDeclined) {
    MessageBoxService& svc = MessageBoxService::instance();
    svc.setPresenter(nullptr);
    // A box with only OK has nothing to decline, so it still answers Ok.
    const std::pair<BoxButtons, BoxResult> cases[] = {{BoxButtons::Ok, BoxResult::Ok},
                                                      {BoxButtons::OkCancel, BoxResult::Cancel},
                                                      {BoxButtons::YesNo, BoxResult::No},
                                                      {BoxButtons::YesNoCancel, BoxResult::Cancel},
                                                      {BoxButtons::RetryCancel, BoxResult::Cancel}};
    for (const auto& [buttons, declined] : cases)
        EXPECT_EQ(svc.show("System Configuration Error", "Switch?", buttons), declined) << static_cast<int>(buttons);
}

TEST_F(MessageBoxServiceTest, FatalExitRecordsCodeAndCaptionInTests) {
    // While recording, this call returns instead of ending the process, and the code is kept whole
    // rather than cut to a byte.
    svc.fatalExit("Memory Allocation Error", "bus pre-processing", -1900);
    auto r = svc.records();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0].fatal);
    EXPECT_EQ(r[0].caption, "Memory Allocation Error");
    EXPECT_EQ(r[0].exitCode, -1900);
}

TEST(MessageBoxServiceDeathTest, FatalExitEndsWithCodeModulo256) {
    // This style runs the test binary afresh for the child, so threads in the parent can't upset
    // it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto run = [](int code) {
        // Recording has to be off in the child, or fatalExit would return and the child would not
        // exit with the code.
        MessageBoxService::instance().setRecording(false);
        MessageBoxService::instance().setPresenter(nullptr);
        MessageBoxService::instance().fatalExit("Quorvane", "Invalid system type", code);
    };
    // The system keeps the low eight bits of an exit code: -100 becomes 156 and -1900 becomes 148.
    // The last argument is matched against the child's stderr.
    EXPECT_EXIT(run(-100), ::testing::ExitedWithCode(156), "exit code -100");
    EXPECT_EXIT(run(-1900), ::testing::ExitedWithCode((-1900) & 0xff), "exit code -1900");
}

}  // namespace
}  // namespace qv::platform
