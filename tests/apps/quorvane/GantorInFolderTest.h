#pragma once
// The program in a working folder of its own as a new operator starts it: system type 75, its
// links off, a record folder "rec" in the folder and chosen in the settings.

#include <filesystem>
#include <string>

#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/support/TopsidePorts.h"

namespace qv::test {

class GantorInFolderTest : public InFolderTest {
protected:
    void SetUp() override {
        InFolderTest::SetUp();
        tmp.write("systemType.ncf", "75");
        std::filesystem::create_directories(recordFolder());
        tmp.write("QuorvaneLastGantor.Okg", "[Message]\nEnableNetworkIO=0\n" + topsidePortsAnyFree() +
                                                "[Storage]\nRecordDir=" + recordFolder().string() + "\n");
    }
    std::filesystem::path recordFolder() const { return tmp.path() / "rec"; }
};

}  // namespace qv::test
