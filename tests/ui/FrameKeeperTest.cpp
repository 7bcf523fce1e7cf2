// A window placed by its frame's rectangle before it was framed, placed once more when it is:
// dialogs that change their own size meanwhile, and a window no frame comes to, on the
// offscreen platform (which frames a window as it shows) with the program's clock faked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QVBoxLayout>
#include <functional>
#include <string>

#include "platform/Clock.h"
#include "tests/support/Wait.h"
#include "ui/WindowPlacement.h"

namespace qv::ui {
namespace {

std::string text(const QRect& r) {
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.left()) + "+" +
           std::to_string(r.top());
}

// The margins of the frame a window gets as it shows: a window is placed with them before it is
// framed, as the main window's dialogs are placed with the main window's.
QMargins framedMargins() {
    QDialog probe;
    probe.show();
    return frameMarginsOf(probe);
}

// A small dialog at its own size.
struct PlacedDialog {
    PlacedDialog() {
        auto* column = new QVBoxLayout(&dialog);
        column->addWidget(new QLabel(QStringLiteral("Record to the folder below"), &dialog));
        dialog.adjustSize();
    }

    // Puts the dialog's frame on a rectangle at its present size, before it shows.
    QRect place(const QMargins& expected) {
        const QRect frame(QPoint(120, 90), dialog.size().grownBy(expected));
        dialog.setGeometry(frame.marginsRemoved(expected));
        placeFrameAgainWhenFramed(dialog, frame);
        return frame;
    }

    // Until the keeper is done, its looks handled as they come; false after realMs of real time.
    bool settles(int64_t realMs) {
        return test::waitUntil(
            [&] {
                QApplication::processEvents();
                return !framePlacementPending(dialog);
            },
            realMs);
    }

    QDialog dialog;
};

// A dialog that grows or narrows itself between its placement and its frame's coming (a word
// beside a box makes room for itself, and gives it back when it goes) keeps the size it chose,
// its frame at the rectangle's corner: put back at the size it was placed with, it would cover
// its word, or stay wide for a word gone.
TEST(FrameKeeper, ADialogThatSizesItselfKeepsItsSizeAtTheRectanglesCorner) {
    platform::FakeClock clock;
    platform::ScopedClock useClock(clock);
    const QMargins margins = framedMargins();
    ASSERT_FALSE(margins.isNull()) << "the platform frames no window";
    const struct {
        const char* name;
        std::function<void(QDialog&)> beforePlacement;
        std::function<void(QDialog&)> onceShown;
    } cases[] = {
        {"grows for a word beside a box", [](QDialog&) {},
         [](QDialog& d) { d.resize(d.width() + 80, d.height()); }},
        {"returns to its size when its word goes", [](QDialog& d) { d.resize(d.width() + 80, d.height()); },
         [](QDialog& d) { d.resize(d.width() - 80, d.height()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlacedDialog w;
        c.beforePlacement(w.dialog);
        const QSize placed = w.dialog.size();
        const QRect frame = w.place(margins);
        w.dialog.show();
        ASSERT_TRUE(framePlacementPending(w.dialog));
        c.onceShown(w.dialog);
        const QSize own = w.dialog.size();
        ASSERT_NE(own, placed) << "the dialog did not change its size";
        ASSERT_TRUE(w.settles(10'000)) << "the frame keeper did not come to rest";
        EXPECT_EQ(w.dialog.size(), own);
        EXPECT_EQ(text(w.dialog.frameGeometry()), text(QRect(frame.topLeft(), own.grownBy(margins))));
    }
}

// A window no frame comes to is left where it was placed once the program's clock says the
// keeper waited long enough, however few looks it had meanwhile (on a busy machine a look comes
// late, and a test waiting for the placement to end would wait longer than it may).
TEST(FrameKeeper, AWindowNoFrameComesToIsLeftByTheClock) {
    platform::FakeClock clock;
    platform::ScopedClock useClock(clock);
    PlacedDialog w;
    w.dialog.setWindowFlag(Qt::FramelessWindowHint);
    const QMargins expected(1, 20, 1, 5);
    const QRect frame = w.place(expected);
    w.dialog.show();
    ASSERT_TRUE(frameMarginsOf(w.dialog).isNull());
    EXPECT_TRUE(framePlacementPending(w.dialog));
    clock.advance(kFramePlacementGiveUpMs);
    EXPECT_TRUE(w.settles(5'000)) << "still waiting for a frame after the time it waits at most";
    EXPECT_EQ(text(w.dialog.geometry()), text(frame.marginsRemoved(expected)));
}

}  // namespace
}  // namespace qv::ui
