// Image capture in the whole program, in-process against the sonar stand-in: "Image Capture
// On" clicked on the control bar's capture page for the low frequency while the stand-in
// streams its seafloor, clicked off again (which writes the file so far), and the JPEG strip
// accepted by jpeginfo.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <cstdio>
#include <filesystem>

#include "apps/quorvane/Program.h"
#include "display/window/DisplayWindowAssembly.h"
#include "pages/ControlBarPageWidget.h"
#include "pages/ImageCapturePage.h"
#include "platform/MessageBoxService.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/TopsidePorts.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

using CaptureWiringTest = test::InFolderTest;

TEST_F(CaptureWiringTest, TheLowFrequencyIsCapturedAsAJpegStrip) {
    standin::SonarStandin sonar({.model = {.sonarType = 1}});
    ASSERT_TRUE(sonar.start());
    const standin::SeafloorScene scene{standin::SceneSettings{}};
    standin::ScenePinger pinger(scene, [&](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); });
    pinger.setPinging(SubsystemSideScan0, true, 100);
    const std::string images = (tmp.path() / "images").string();
    std::filesystem::create_directories(images);
    tmp.write("systemType.ncf", "4");
    tmp.write("QuorvaneLastCalvex.Okg", test::sonarLinkSections(sonar) + test::topsidePortsAnyFree() +
                                            "[ImageCapture2]\nFileName=seafloor\nFileDirecotry=" + images + "\n");
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    EXPECT_TRUE(program.subsystems().isWired("ImageCaptureSettings::start"));

    auto* page = dynamic_cast<ControlBarPageWidget*>(
        program.displays()->window()->core().controlBar().page(ControlPageId::ImageCaptureDual));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(dynamic_cast<ImageCapturePage*>(&page->page()), nullptr);
    auto* on = qobject_cast<QCheckBox*>(page->control(1654));  // the low frequency's "Image Capture On"
    ASSERT_NE(on, nullptr);
    on->click();
    ASSERT_TRUE(on->isChecked());
    ImageCaptureSettings& capture = program.imageCapture();
    int64_t now = 0;
    ASSERT_TRUE(test::waitUntil([&] {
        QApplication::processEvents();
        now += 100;
        pinger.step(now);
        return capture.recordsTaken() >= 60;
    }, 60'000)) << capture.recordsTaken();  // 10 s ran out at load 60 on 8 cores
    on->click();  // off: the file so far is written
    const std::string file = images + "/seafloorL.jpg";
    ASSERT_TRUE(test::waitUntil([&] { return capture.filesWritten() == 1; }));
    program.exit(startup::ExitKind::DontSaveSettings);

    std::string out;
    std::FILE* p = ::popen(("jpeginfo -c '" + file + "'").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char chunk[512];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, p)) > 0) out.append(chunk, n);
    EXPECT_EQ(::pclose(p), 0) << out;
    EXPECT_NE(out.find("1728 x"), std::string::npos) << out;
    EXPECT_NE(out.find("OK"), std::string::npos) << out;
    std::filesystem::copy_file(file, test::testOutputDir() / "capture_seafloor.jpg",
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace qv
