/*
 * Shows a plain coloured widget, grabs it and checks its colour in memory and again from a saved
 * PNG; a separate test checks that the message box service is already recording.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include "platform/MessageBoxService.h"
#include "tests/support/TempDir.h"

namespace {

TEST(OffscreenWindow, OpensAndGrabsToPng) {
    QWidget w;
    w.setWindowTitle("Quorvane");
    w.resize(160, 90);
    QPalette pal = w.palette();
    pal.setColor(QPalette::Window, QColor(10, 200, 30));
    w.setAutoFillBackground(true);
    w.setPalette(pal);
    w.show();
    QApplication::processEvents();

    QImage img = w.grab().toImage();
    // The grab is in device pixels, so this size holds only at a device pixel ratio of 1.
    ASSERT_EQ(img.size(), QSize(160, 90));
    EXPECT_EQ(img.pixelColor(80, 45), QColor(10, 200, 30));
    auto out = qv::test::testOutputDir() / "offscreen-window.png";
    ASSERT_TRUE(img.save(QString::fromStdString(out.string())));
    QImage back(QString::fromStdString(out.string()));
    // PNG is lossless, so the colour must come back exactly.
    EXPECT_EQ(back.pixelColor(5, 5), QColor(10, 200, 30));
}

TEST(OffscreenWindow, TestMainRecordsMessageBoxes) {
    EXPECT_TRUE(qv::platform::MessageBoxService::instance().recording());
}

}  // namespace
