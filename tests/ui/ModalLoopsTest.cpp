// The exit rule on the toolkit's modal loops: asked to end, a dialog run through the modal
// runner, a message box and a file dialog each return as cancelled, innermost first, and what
// waits for them runs only once the outermost has returned; a loop opened while it waits is
// ended as soon as it runs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <optional>
#include <string>
#include <vector>

#include "platform/MessageBoxService.h"
#include "ui/FileChooser.h"
#include "ui/ModalRunner.h"
#include "ui/QtMessageBoxPresenter.h"

namespace qv::ui {
namespace {

using platform::BoxButtons;
using platform::BoxResult;

// Should the rule fail, the dialogs would wait for an operator: a watchdog rejects them.
class Watchdog {
public:
    Watchdog() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            fired = true;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
            timer_.start(100);
        });
        timer_.start(20'000);
    }
    bool fired = false;

private:
    QTimer timer_;
};

TEST(ModalLoops, TheExitEndsNestedDialogsAsCancelledAndRunsOnceTheOutermostReturned) {
    platform::ModalLoops& loops = platform::MessageBoxService::instance().modalLoops();
    ASSERT_FALSE(loops.running());
    Watchdog watchdog;
    QtMessageBoxPresenter presenter;
    std::vector<std::string> steps;

    QDialog dialog;
    QTimer::singleShot(0, &dialog, [&] {
        // Inside the dialog's loop a box opens; inside the box's loop the exit asks.
        QTimer::singleShot(0, [&] {
            steps.push_back("exit asked");
            loops.endAll([&] { steps.push_back("exit runs"); });
        });
        const BoxResult answer = presenter.present({"Caption", "Text?", BoxButtons::YesNo});
        steps.push_back(answer == BoxResult::No ? "box declined" : "box answered");
        // A file dialog opened while the exit waits does not wait for the operator.
        QtFileChooser files;
        FileRequest request;
        request.kind = FileRequest::Kind::Open;
        request.mustExist = false;
        steps.push_back(files.choose(nullptr, request) ? "file chosen" : "file cancelled");
    });
    QtModalRunner runner;
    const int result = runner.run(dialog);
    steps.push_back(result == QDialog::Rejected ? "dialog rejected" : "dialog accepted");
    EXPECT_FALSE(loops.running());
    EXPECT_FALSE(watchdog.fired);
    EXPECT_EQ(steps, (std::vector<std::string>{"exit asked", "box declined", "file cancelled", "exit runs",
                                               "dialog rejected"}))
        << "the exit runs from the end of the outermost loop's scope, before its caller goes on";
}

TEST(ModalLoops, NoLoopRunningTheExitRunsAtOnce) {
    platform::ModalLoops loops;
    bool ran = false;
    loops.endAll([&] { ran = true; });
    EXPECT_TRUE(ran);
    // A guard without an end action is marked ended and keeps the exit waiting until it goes.
    bool after = false;
    {
        platform::ModalLoops::Scope guard(loops, {});
        loops.endAll([&] { after = true; });
        EXPECT_TRUE(guard.ended());
        EXPECT_FALSE(after);
    }
    EXPECT_TRUE(after);
}

}  // namespace
}  // namespace qv::ui
