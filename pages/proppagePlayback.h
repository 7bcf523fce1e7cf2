#pragma once
// The Disk page ("Disk"): the operator's transport for recording and playback. It names the
// file or files to play and the folder and base name to record under; it starts, pauses,
// speeds up and stops playback, starts and stops recording and asks for a new record file;
// and it shows the progress of both. It keeps no settings of its own: every command is a
// change of the storage control record, made as one step (StorageIF::modifyControl), which the
// player and the recorder act on; nothing is held across the page's handlers. What they report comes
// back in the storage status, which the periodic refresh turns into texts and button states;
// it changes no record (the player stops a playback that ended or failed, the storage object
// a recording whose recorder failed). The refresh runs while the page is shown; while it is
// hidden the displays window runs refreshWhileHidden, which keeps the shown state going
// without the controls. A play that failed before its first byte makes the chooser due; the
// window opens it as an event of its own.
//
// The rest of the program presses its buttons through DiskTransport: the main frame's
// transport commands, every command that switches a sonar's transmission on (which stops
// playback first), the playback of a file named on the command line and the unattended
// recording from start-up. The page attaches itself to the program's DiskPageLink for its
// lifetime. User-interface thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pages/ControlBarPage.h"
#include "pages/DiskChoosers.h"
#include "pages/DiskTransport.h"
#include "pages/PageServices.h"

namespace qv {

struct StorageControl;
struct StorageStatus;

class proppagePlayback final : public ControlBarPage, public DiskTransport {
public:
    enum Control : int {
        Play = 1033,
        Pause = 1034,
        Stop = 1035,
        Rewind = 1037,
        FastForward = 1038,
        StopRecord = 1041,
        PlaybackFile = 1043,    // the playback file box (the name only)
        PlaybackBrowse = 1044,
        StatusText = 1045,
        Record = 1047,
        RecordFile = 1048,      // the record file box (the base name)
        RecordBrowse = 1049,
        RecorderText = 1050,
        SpeedText = 1051,
        NewFile = 1052,
        RecordFileText = 1054,
        PlaybackFileText = 1055,
        PlaybackFileLabel = 1685,
    };
    // The page's playback state.
    enum PlaybackState : int {
        PlaybackNone = 0,
        PlaybackStopped = 1,
        PlaybackPlaying = 2,
        PlaybackPaused = 3,
        PlaybackRewound = 4,
        PlaybackUnshown = 6,  // the buttons were set for no state yet
        PlaybackBlocked = 7,  // a sonar subsystem transmits
    };
    enum RecordState : int {
        RecordNone = 0,
        RecordStopped = 1,
        RecordHeld = 3,
        RecordRecording = 5,
        RecordFailed = 6,
    };
    // How far the playback asked for has come.
    enum Progress : int {
        ProgressNone = -1,      // nothing played yet
        ProgressRequested = 0,  // play requested, no byte played yet
        ProgressPlaying = 1,    // bytes have been played
        ProgressChoosing = 2,   // the chooser of the file-error path is due or open
    };
    // The file-error path: "choose another file, then play it" runs after the refresh that
    // found the error, with nothing held, so playback never waits on the modal chooser.
    enum Chooser : int {
        ChooserNone = 0,
        ChooserDue = 1,   // a refresh found the error; the window opens the chooser as its own event
        ChooserOpen = 2,  // the chooser is open (refreshes meanwhile skip the playback part)
    };

    static constexpr size_t kMaxRecordName = 244;
    // The characters a record file name cannot hold, in the order they are reported.
    static const std::string& illegalFileNameCharacters();

    // services.storage, services.sonar and services.app are required; services.binning
    // decides what a bathymetric system records; services.disk is attached to.
    proppagePlayback(const ControlPageArgs& args, const ControlPageContext& context, const PageServices& services);
    ~proppagePlayback() override;

    // The window's choosers; none: browsing changes nothing, the file-error path opens none.
    void setChoosers(DiskChoosers* choosers) { choosers_ = choosers; }

    // The window was made: every picture button disabled, then Play (with a file to play)
    // and Record enabled; the playback file stored as a play list of one.
    void initDialog();
    // From the storage control in force: the folders and names.
    void loadSettings() override;
    void refresh() override;
    void refreshWhileHidden() override;
    // The file-error path, once a refresh found it due (fileErrorChooserDue): the chooser,
    // then the play of what was chosen. Its own event of the event loop, never a timer's: the
    // window posts it; visible: the page is the shown tab.
    bool fileErrorChooserDue() const { return chooser_ == ChooserDue; }
    void openFileErrorChooser(bool visible);

    // DiskTransport.
    void OnPlay() override;
    void OnPause() override;
    void OnStopPlayback() override;
    void OnFastForward() override;
    void OnRecord() override;
    void OnStopRecord() override;
    void OnNewFile() override;
    void OnRewind();
    void OnBrowseRecordFolder();
    void OnBrowsePlayback();

    int playbackState() const { return playbackState_; }
    int recordState() const { return recordState_; }
    int currentSpeed() const { return currentSpeed_; }
    int progress() const { return progress_; }
    int chooser() const { return chooser_; }
    const std::string& playbackFolder() const { return playbackFolder_; }
    const std::string& recordFolder() const { return recordFolder_; }

    // The speed steps of PLAY while playing and of FASTFORWARD, by speed group.
    static int slower(int speed, bool hundredSteps);
    static int faster(int speed, bool hundredSteps);

protected:
    void onClick(int id) override;
    void onCommitText(int id) override;
    void onEditText(int id) override;

private:
    // The refresh's steps on copies of the storage status and control; visible: the page is
    // the shown tab and its controls are read and written.
    void refreshSteps(bool visible);
    // The playback part; returns whether a stop is to be stored.
    bool blockedByTransmission();
    void playbackSteps(const StorageStatus& status, const StorageControl& copy);
    void recordSteps(const StorageStatus& status, const StorageControl& copy, bool visible);
    void updateButtons();
    // The playback file chooser opened at the folder, then what was chosen taken.
    void browsePlaybackFiles(const std::string& folder);
    // Applies a choice of the playback file chooser; starts playback with it.
    void takePlaybackFiles(std::vector<std::string> paths);
    bool hundredSteps() const;
    std::string& playbackFileName() { return member(PlaybackFile).text; }
    std::string& recordFileName() { return member(RecordFile).text; }
    void setStatus(std::string text, bool outcome = false);
    void setSpeedText(std::string text) { member(SpeedText).text = std::move(text); }

    PageServices services_;
    DiskChoosers* choosers_ = nullptr;
    std::string playbackFolder_;
    std::string recordFolder_;
    std::string lastRecordFileName_;
    // The file the storage control named at the last refresh (folder and name).
    std::string lastPlaybackControl_;
    int playbackState_ = PlaybackNone;
    int shownPlaybackState_ = PlaybackUnshown;
    int recordState_ = RecordNone;
    // The buttons start as for a record error: the first refresh sets them for the state.
    int shownRecordState_ = RecordFailed;
    int currentSpeed_ = 200;
    int progress_ = ProgressNone;
    int chooser_ = ChooserNone;
    int64_t lastPosition_ = 0;
    // The player's count of plays started when the page asked for the last play.
    uint64_t opensAtRequest_ = 0;
    bool reloaded_ = false;
    bool recordBrowseAllowed_ = true;
    // The status text tells how the last playback ended ("Stopped", "End of File", "Playback
    // Error"): it stays until playback starts again.
    bool outcomeShown_ = false;
};

}  // namespace qv
