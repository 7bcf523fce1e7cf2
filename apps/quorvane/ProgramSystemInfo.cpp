#include "apps/quorvane/ProgramSystemInfo.h"

#include "core/netmgr/NetworkManager.h"

namespace qv {

ProgramSystemInfo::ProgramSystemInfo(COkarn2App& app, NetworkManager& network, StorageAccess& storage,
                                     SystemTypeCheck::FileSource systemTypeFile)
    : network_(network),
      store_(nullptr, &storage),
      check_(app, store_, std::move(systemTypeFile)) {
    network_.setLinkDownHook([this](int link) { linkDown(link); });
}

ProgramSystemInfo::~ProgramSystemInfo() { network_.setLinkDownHook({}); }

void ProgramSystemInfo::linkDown(int) {
    // Either link: the sonar that described itself may not be the one that comes back. A
    // link that never came up (every failed connect attempt) has nothing to forget, and
    // clearing nothing would only make the recorder write the start records again.
    if (store_.live()) store_.clearLive();
}

}  // namespace qv
