// Boxes asked for from another thread while the program ends: the asking thread gets the
// declining answer at once instead of waiting on the GUI thread that is busy ending.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <future>

#include "tests/support/Wait.h"
#include "ui/QtMessageBoxPresenter.h"

namespace qv::ui {
namespace {

using platform::BoxButtons;
using platform::BoxResult;
using platform::MessageBoxRecord;

QMessageBox* openBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* mb = qobject_cast<QMessageBox*>(w); mb && mb->isVisible()) return mb;
    return nullptr;
}

TEST(MessageBoxPresenter, EndingTheProgramAnswersAnOpenBoxOfAnotherThreadAndEveryLaterOne) {
    QtMessageBoxPresenter presenter;
    // The box stays open on the GUI thread while its asker waits; the exit sequence then runs
    // from inside the box's own event loop, as a termination signal would.
    const MessageBoxRecord box{"System Configuration Error", "switch?", BoxButtons::OkCancel};
    auto asked = std::async(std::launch::async, [&] { return presenter.present(box); });
    QTimer ending;
    bool closedInside = false;
    QObject::connect(&ending, &QTimer::timeout, [&] {
        if (!openBox() || closedInside) return;
        closedInside = true;
        presenter.closeAll();
        // The asker is answered while the box's loop is still on this thread's stack.
        EXPECT_EQ(asked.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    });
    ending.start(5);
    ASSERT_TRUE(test::waitUntil([&] {
        QApplication::processEvents();
        return asked.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }));
    EXPECT_TRUE(closedInside);
    EXPECT_EQ(asked.get(), BoxResult::Cancel);
    ASSERT_TRUE(test::waitUntil([&] {
        QApplication::processEvents();
        return openBox() == nullptr;
    }));

    // Once ending, no box another thread asks for is shown; each gets its declining answer.
    struct Case {
        BoxButtons buttons;
        BoxResult declined;
    };
    const Case later[] = {{BoxButtons::YesNo, BoxResult::No},
                          {BoxButtons::RetryCancel, BoxResult::Cancel},
                          {BoxButtons::Ok, BoxResult::Ok}};
    for (const Case& c : later) {
        auto answer = std::async(std::launch::async, [&] { return presenter.present({"c", "t", c.buttons}); });
        ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(answer.get(), c.declined);
    }
    QApplication::processEvents();
    EXPECT_EQ(openBox(), nullptr);
}

}  // namespace
}  // namespace qv::ui
