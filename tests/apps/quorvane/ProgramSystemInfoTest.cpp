#include <gtest/gtest.h>

#include <cstring>

#include "apps/quorvane/ProgramSystemInfo.h"
#include "common/messages/MessageTypes.h"
#include "core/app/COkarn2App.h"
#include "core/netmgr/NetworkManager.h"
#include "display/store/StorageServices.h"
#include "tests/support/ProgramBasics.h"

namespace qv {
namespace {

class LiveStorage final : public StorageAccess {
public:
    StorageStatus getStorageStatus() override { return {}; }
};

// Every failed connect attempt is a link going down: only a live copy that is there is
// cleared, so the recorder does not write its start records again for nothing.
TEST(ProgramSystemInfo, ALinkGoingDownClearsOnlyALiveCopyThatIsThere) {
    test::ProgramBasics basics;
    NetworkManager network(basics.app, basics.clock, basics.timeSync);
    LiveStorage storage;
    ProgramSystemInfo info(basics.app, network, storage, [] { return std::string("systemType.ncf"); });
    SystemInfoStore& store = info.store();
    store.start();

    const int32_t idle = store.changeCount();
    info.linkDown(0);
    info.linkDown(1);
    EXPECT_EQ(store.changeCount(), idle);

    SonarMessagePtr message = makeMessage(SystemInfoMessage, 64, CommandReply);
    const uint32_t sonarType = 23;
    std::memcpy(message->body().data(), &sonarType, sizeof sonarType);
    store.storeLive(*message);
    info.linkDown(0);  // either link: the command link as well
    EXPECT_EQ(store.live(), nullptr);
    EXPECT_EQ(store.changeCount(), idle + 2);
}

}  // namespace
}  // namespace qv
