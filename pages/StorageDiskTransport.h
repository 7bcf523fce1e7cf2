#pragma once
// The Disk page's transport without the page's own state: each button writes its playback or
// record command into the storage control record, which the player and the recorder act on.
// The program attaches it as the Disk page while that slot has no page of its own.

#include "pages/DiskTransport.h"

namespace qv {

class BathyBinningSettings;
class COkarn2App;
class StorageIF;

class StorageDiskTransport final : public DiskTransport {
public:
    // The default speed of the player, in its units.
    static constexpr int kDefaultPlaybackSpeed = 200;

    StorageDiskTransport(StorageIF& storage, const COkarn2App& app, const BathyBinningSettings& binning)
        : storage_(storage), app_(app), binning_(binning) {}

    void OnPlay() override;
    void OnPause() override;
    void OnStopPlayback() override;
    // Resumes a paused playback at its speed.
    void OnFastForward() override;
    void OnRecord() override;
    void OnStopRecord() override;
    void OnNewFile() override;

private:
    StorageIF& storage_;
    const COkarn2App& app_;
    const BathyBinningSettings& binning_;
};

}  // namespace qv
