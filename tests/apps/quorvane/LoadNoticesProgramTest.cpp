// What the settings load tells the operator ("Settings": a value out of range, and what is used
// instead) is shown once the load's settings pass has ended, in the running program: by the
// time a box waits for the operator, every loader has run (a later loader's value is in force)
// and a settings write goes to disk at once instead of waiting in memory for the answer.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/quorvane/Program.h"
#include "common/settings/IniStore.h"
#include "core/app/SystemTypeTable.h"
#include "core/settings/StorageIF.h"
#include "recording/hardcopy/PrinterSettings.h"
#include "platform/MessageBoxService.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/support/TopsidePorts.h"

namespace qv {
namespace {

// Answers every box as the operator would at once, noting for each "Settings" box what the
// program had done by then.
class LoadWitness final : public platform::MessageBoxPresenter {
public:
    struct Seen {
        std::string text;
        bool laterLoaderRan = false;  // the printer settings of the file are in force
        bool writeOnDisk = false;     // a settings write made meanwhile is in its file
    };

    LoadWitness(Program& program, std::filesystem::path probe) : program_(program), probe_(std::move(probe)) {}

    platform::BoxResult present(const platform::MessageBoxRecord& box) override {
        if (box.caption == "Settings") {
            Seen seen{box.text};
            // Read as it stands: asking the storage or the sonar for their records would load them.
            seen.laterLoaderRan = program_.printer().edited().BCDate == 1;
            const std::string value = std::to_string(boxes.size() + 1);
            settings::IniStore::global().write(probe_.string(), "Probe", "Box", value);
            seen.writeOnDisk = test::TempDir::read(probe_.string()).find("Box=" + value) != std::string::npos;
            boxes.push_back(seen);
        }
        return platform::decliningAnswer(box.buttons);
    }

    std::vector<Seen> boxes;

private:
    Program& program_;
    std::filesystem::path probe_;
};

class LoadNoticesProgramTest : public test::InFolderTest {
protected:
    void TearDown() override {
        platform::MessageBoxService::instance().setPresenter(nullptr);
        platform::MessageBoxService::instance().setRecording(true);
        InFolderTest::TearDown();
    }
};

TEST_F(LoadNoticesProgramTest, SettingsBoxesWaitUntilTheLoadHasEnded) {
    constexpr int kType = 4;
    tmp.write("systemType.ncf", std::to_string(kType));
    // A sonar value and a storage value out of range; the printer's section is read after
    // both.
    tmp.write(std::string(systemTypeRow(SystemType{kType}).lastUsedName).substr(1),
              "[Message]\nEnableNetworkIO=0\n" + test::topsidePortsAnyFree() +
                  "[SBSonar0]\nPingRate=99\n[Storage]\nMaxRecordSize=0\n[Print0]\nBCDate=1\n");
    const std::filesystem::path probe = tmp.path() / "probe.ini";

    Program program;
    program.setShutdownWait([](int64_t) {});
    LoadWitness witness(program, probe);
    platform::MessageBoxService::instance().setRecording(false);
    platform::MessageBoxService::instance().setPresenter(&witness);
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    platform::MessageBoxService::instance().setPresenter(nullptr);
    platform::MessageBoxService::instance().setRecording(true);

    const struct {
        const char* key;
    } expected[] = {{"[SBSonar0] PingRate"}, {"[Storage] MaxRecordSize"}};
    ASSERT_EQ(witness.boxes.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].key);
        const LoadWitness::Seen& seen = witness.boxes[i];
        EXPECT_NE(seen.text.find(expected[i].key), std::string::npos) << seen.text;
        EXPECT_TRUE(seen.laterLoaderRan) << "the box waited for the operator with the load half done";
        EXPECT_TRUE(seen.writeOnDisk) << "a settings write waited in the load's pass for the operator";
    }
    EXPECT_EQ(program.storage().getStorageControl().maxRecordSize, 1);
    program.exit(startup::ExitKind::DontSaveSettings);
}

}  // namespace
}  // namespace qv
