#include "pages/proppagePlayback.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "common/numeric/SaturatingInt.h"
#include "common/text/IllegalCharacters.h"
#include "platform/NativePath.h"
#include "core/app/COkarn2App.h"
#include "core/settings/BathyBinningSettings.h"
#include "core/settings/RecordFilesText.h"
#include "core/settings/RecordWritingText.h"
#include "core/settings/StorageIF.h"
#include "core/sonarif/SonarAccess.h"
#include "platform/MessageBoxService.h"

namespace qv {
namespace {

constexpr ui::ToolTipText kToolTips[] = {
    {proppagePlayback::PlaybackFile, "Playback filename"},
    {proppagePlayback::PlaybackBrowse, "Select sonar playback data files"},
    {proppagePlayback::RecordFile, "Record filename"},
    {proppagePlayback::RecordBrowse, "Select recording destination folder"},
    {proppagePlayback::Play, "Start Playback or if playing reduce playback rate"},
    {proppagePlayback::Pause, "Pause playback"},
    {proppagePlayback::Stop, "Stop playback"},
    {proppagePlayback::Rewind, "Rewind disabled"},
    {proppagePlayback::FastForward, "Increase playback rate"},
    {proppagePlayback::Record, "Start recording"},
    {proppagePlayback::StopRecord, "Stop recording"},
    {proppagePlayback::NewFile, "New file"},
};

constexpr int kPlaybackButtons[] = {proppagePlayback::Play, proppagePlayback::Pause, proppagePlayback::Stop,
                                    proppagePlayback::Rewind, proppagePlayback::FastForward};

// A text split into folder and name at its last separator; none when it holds none.
struct Split {
    std::string folder;
    std::string name;
};
std::optional<Split> splitAtLast(const std::string& text, const char* separators) {
    const size_t at = text.find_last_of(separators);
    if (at == std::string::npos) return std::nullopt;
    // A file at the root of this machine keeps "/" as its folder.
    const size_t folderEnd = at == 0 && text[0] == '/' ? 1 : at;
    return Split{text.substr(0, folderEnd), text.substr(at + 1)};
}

// Paths the operator types into the playback box and paths a chooser gives: native ('/') or
// Windows ('\\') text.
constexpr const char* kPathSeparators = "/\\";
// The record box splits at a backslash only: its filter keeps '/' out of the name.
constexpr const char* kWindowsSeparator = "\\";

Split splitPath(const std::string& path) {
    return splitAtLast(path, kPathSeparators).value_or(Split{{}, path});
}

template <class... Args>
std::string print(const char* format, Args... args) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

}  // namespace

const std::string& proppagePlayback::illegalFileNameCharacters() {
    static const std::string kList = [] {
        std::string s;
        for (int c = 1; c < 32; ++c) {
            if (c != '\b' && c != '\r') s += static_cast<char>(c);
        }
        return s + "\"*+,/;:<=>[]{}| ?";
    }();
    return kList;
}

proppagePlayback::proppagePlayback(const ControlPageArgs& args, const ControlPageContext& context,
                                   const PageServices& services)
    : ControlBarPage(args, context), services_(services) {
    if (!services_.storage || !services_.sonar || !services_.app)
        throw std::invalid_argument("the Disk page needs the storage, the sonar and the application");
    if (args.playbackSpeed > 0) currentSpeed_ = args.playbackSpeed;
    recordBrowseAllowed_ = args.recordFolderBrowse;

    addControl(PlaybackFileLabel, ui::ControlKind::Label, "Playback File:");
    addControl(PlaybackFile, ui::ControlKind::Edit);
    addControl(PlaybackBrowse, ui::ControlKind::Button, "Browse ...");
    addControl(RecordFile, ui::ControlKind::Edit).maxChars = static_cast<int>(kMaxRecordName);
    addControl(RecordBrowse, ui::ControlKind::Button, "Browse ...");
    addControl(Play, ui::ControlKind::Button, "PLAY");
    addControl(Pause, ui::ControlKind::Button, "PAUSE");
    addControl(Stop, ui::ControlKind::Button, "STOP");
    addControl(Rewind, ui::ControlKind::Button, "REWIND");
    addControl(FastForward, ui::ControlKind::Button, "FASTFORWARD");
    addControl(Record, ui::ControlKind::Button, "RECORD");
    addControl(StopRecord, ui::ControlKind::Button, "STOP");
    addControl(NewFile, ui::ControlKind::Button, "NEWFILE");
    for (int id : {StatusText, RecorderText, SpeedText, RecordFileText, PlaybackFileText})
        addControl(id, ui::ControlKind::Text);
    // A file name is shown whole where the page has room, else cut in the middle where the
    // page draws it.
    for (int id : {RecordFileText, PlaybackFileText}) member(id).elideMiddle = true;
    setToolTips(kToolTips);
    loadSettings();
    if (services_.disk) services_.disk->attach(this);
}

proppagePlayback::~proppagePlayback() {
    if (services_.disk) services_.disk->detach(this);
}

bool proppagePlayback::hundredSteps() const {
    return services_.app->traits().hundredStepPlaybackSpeeds;
}

int proppagePlayback::slower(int speed, bool hundred) {
    if (hundred) {
        if (speed > 1200) return 1200;
        if (speed > 400) return speed - 100;
        return 200;
    }
    if (speed > 400) return 400;
    if (speed > 40) return speed - 20;
    return 20;
}

int proppagePlayback::faster(int speed, bool hundred) {
    if (hundred) {
        if (speed >= 1200) return 1200;
        if (speed >= 200) return speed + 100;
        return 100;
    }
    if (speed >= 400) return 400;
    if (speed >= 20) return speed + 20;
    return speed + 1;
}

void proppagePlayback::setStatus(std::string text, bool outcome) {
    member(StatusText).text = std::move(text);
    outcomeShown_ = outcome;
}

// ---------------------------------------------------------------------------------------------
// The window and the settings.

void proppagePlayback::initDialog() {
    for (int id : kPlaybackButtons) member(id).enabled = false;
    for (int id : {Record, StopRecord, NewFile}) member(id).enabled = false;
    if (!playbackFileName().empty()) {
        const std::string name = playbackFileName();
        services_.storage->modifyControl([&](StorageControl& c) {
            c.playList[0] = name;
            c.playList[1].clear();
            c.playListMode = 0;
            c.playListIndex = 0;
            c.playListCount = 1;
        });
        member(Play).enabled = true;
    }
    member(Record).enabled = true;
    if (!recordBrowseAllowed_) {
        member(RecordBrowse).enabled = false;
        member(RecordBrowse).visible = false;
    }
    updateData(false);
}

void proppagePlayback::loadSettings() {
    const StorageControl c = services_.storage->getStorageControl();
    playbackFolder_ = c.playbackDir;
    playbackFileName() = c.playbackFile;
    recordFolder_ = c.recordDir;
    recordFileName() = c.recordFileName;
    lastRecordFileName_ = c.recordFileName;
    lastPlaybackControl_ = c.playbackDir + '\n' + c.playbackFile;
    reloaded_ = true;
}

// ---------------------------------------------------------------------------------------------
// The transport.

// A transmitting sonar blocks playback: the page shows it blocked and nothing is stored.
bool proppagePlayback::blockedByTransmission() {
    if (!anySlotTransmits(*services_.sonar)) return false;
    playbackState_ = PlaybackBlocked;
    return true;
}

void proppagePlayback::OnPlay() {
    // Refused at once while a subsystem transmits (the page's buttons are greyed then): a press
    // kept until transmission ends would start a playback no one asked for any more.
    if (blockedByTransmission()) return;
    services_.storage->modifyControl([&](StorageControl& c) {
        if (playbackState_ == PlaybackPlaying) {
            // Already playing: the button slows the playback down.
            currentSpeed_ = slower(currentSpeed_, hundredSteps());
        } else {
            c.playbackCommand = PlaybackPlay;
            if (playbackState_ != PlaybackPaused) c.playListMode = 0;
            opensAtRequest_ = services_.storage->getStorageStatus().playbackOpens;
        }
        c.playbackSpeed = currentSpeed_;
        progress_ = ProgressRequested;
        lastPosition_ = 0;
        playbackState_ = PlaybackPlaying;
        outcomeShown_ = false;
    });
}

void proppagePlayback::OnFastForward() {
    if (blockedByTransmission()) return;
    services_.storage->modifyControl([&](StorageControl& c) {
        if (playbackState_ == PlaybackPlaying) {
            currentSpeed_ = faster(c.playbackSpeed, hundredSteps());
            c.playbackSpeed = currentSpeed_;
            return true;
        }
        if (playbackState_ == PlaybackPaused) {
            // Resumes at the speed it paused at.
            c.playbackCommand = PlaybackPlay;
            c.playbackSpeed = currentSpeed_;
            playbackState_ = PlaybackPlaying;
            outcomeShown_ = false;
            return true;
        }
        return false;
    });
}

void proppagePlayback::OnPause() {
    services_.storage->modifyControl([&](StorageControl& c) {
        c.playbackCommand = PlaybackPause;
        playbackState_ = PlaybackPaused;
    });
}

void proppagePlayback::OnStopPlayback() {
    services_.storage->modifyControl([&](StorageControl& c) {
        playbackState_ = PlaybackStopped;
        c.playbackCommand = PlaybackStop;
        c.playing = 0;
    });
    setStatus("Stopped", true);
    setSpeedText({});
}

void proppagePlayback::OnRewind() {
    services_.storage->modifyControl([&](StorageControl& c) {
        playbackState_ = PlaybackRewound;
        c.playbackCommand = PlaybackStop;
        c.playing = 0;
    });
}

void proppagePlayback::OnRecord() {
    const bool bathymetric = services_.app->bathyFrequency != 0;
    const int binning = services_.binning ? services_.binning->binningMethod.load() : 0;
    services_.storage->modifyControl([&](StorageControl& c) {
        recordState_ = RecordRecording;
        c.setRecordCommand(true, bathymetric, binning);
    });
}

void proppagePlayback::OnStopRecord() {
    const ControlInForce inForce = services_.storage->modifyControl([&](StorageControl& c) {
        recordState_ = RecordStopped;
        c.recordCommand = RecordCommandStop;
    });
    recordFileName() = inForce.control.recordFileName;
    lastRecordFileName_ = inForce.control.recordFileName;
}

void proppagePlayback::OnNewFile() {
    services_.storage->modifyControl([&](StorageControl& c) {
        // Only a recording can start a new file.
        if (recordState_ != RecordRecording) return false;
        c.newFileRequest = 1;
        return true;
    });
}

void proppagePlayback::OnBrowseRecordFolder() {
    if (choosers_) choosers_->browseForFolder(recordFolder_);
    // Chosen or not, the folder and name the page holds are stored with recording stopped.
    const std::string name = recordFileName();
    services_.storage->modifyControl([&](StorageControl& c) {
        c.recordCommand = RecordCommandStop;
        c.recordDir = recordFolder_;
        c.recordFileName = name;
        recordState_ = RecordStopped;
    });
    updateData(false);
}

void proppagePlayback::OnBrowsePlayback() {
    // While the playback folder is missing (as before the first file was played) the chooser
    // opens where the recordings go now.
    browsePlaybackFiles(platform::isExistingFolder(playbackFolder_) ? playbackFolder_
                                                                    : services_.storage->getStorageControl().recordDir);
    updateData(false);
}

void proppagePlayback::browsePlaybackFiles(const std::string& folder) {
    if (!choosers_) return;
    std::optional<std::vector<std::string>> chosen = choosers_->choosePlaybackFiles(folder, playbackFileName());
    if (chosen && !chosen->empty()) takePlaybackFiles(std::move(*chosen));
}

void proppagePlayback::takePlaybackFiles(std::vector<std::string> paths) {
    const size_t chosen = paths.size();
    bool leftOut = false;
    std::array<std::string, kPlayListCapacity> list;
    int32_t listMode = 0;
    int32_t listCount = 1;
    if (paths.size() == 1) {
        Split one = splitPath(paths.front());
        playbackFolder_ = one.folder;
        playbackFileName() = one.name;
        list[0] = one.name;
    } else {
        playbackFolder_ = splitPath(paths.front()).folder;
        std::vector<std::string> names;
        for (const std::string& path : paths) names.push_back(splitPath(path).name);
        // The list holds 100: the first 100 in name order are played.
        std::sort(names.begin(), names.end());
        if (names.size() > static_cast<size_t>(kPlayListCapacity)) {
            names.resize(static_cast<size_t>(kPlayListCapacity));
            leftOut = true;
        }
        for (size_t i = 0; i < names.size(); ++i) list[i] = names[i];
        playbackFileName() = list[0];
        listMode = 1;
        listCount = static_cast<int32_t>(names.size());
    }
    // A name that is no file (a path ending in a separator) plays nothing and stores nothing.
    if (list[0].empty()) return;
    setStatus({});
    setSpeedText({});
    progress_ = ProgressRequested;
    lastPosition_ = 0;
    playbackState_ = PlaybackPlaying;
    opensAtRequest_ = services_.storage->getStorageStatus().playbackOpens;
    // The list and the play of its first file are put in force as one change.
    const std::string name = playbackFileName();
    services_.storage->modifyControl([&](StorageControl& c) {
        c.playList = list;
        c.playListMode = listMode;
        c.playListCount = listCount;
        c.playListIndex = 0;
        c.playbackDir = playbackFolder_;
        c.playbackFile = name;
        c.playing = 0;
        c.playbackCommand = PlaybackPlay;
        c.playbackSpeed = currentSpeed_;
    });
    if (leftOut) {
        platform::MessageBoxService::instance().show(
            "Playback Files",
            print("%zu files were chosen: only the first %d in name order are played.", chosen, kPlayListCapacity),
            platform::BoxButtons::Ok, platform::BoxIcon::Information);
    }
}

// ---------------------------------------------------------------------------------------------
// The controls.

void proppagePlayback::onClick(int id) {
    switch (id) {
        case Play:
            return OnPlay();
        case Pause:
            return OnPause();
        case Stop:
            return OnStopPlayback();
        case Rewind:
            return OnRewind();
        case FastForward:
            return OnFastForward();
        case Record:
            return OnRecord();
        case StopRecord:
            return OnStopRecord();
        case NewFile:
            return OnNewFile();
        case RecordBrowse:
            return OnBrowseRecordFolder();
        case PlaybackBrowse:
            return OnBrowsePlayback();
        default:
            return;
    }
}

void proppagePlayback::onCommitText(int id) {
    if (id == PlaybackFile) {
        if (std::optional<Split> split = splitAtLast(playbackFileName(), kPathSeparators)) {
            playbackFolder_ = split->folder;
            playbackFileName() = split->name;
        }
        const std::string name = playbackFileName();
        services_.storage->modifyControl([&](StorageControl& c) {
            c.playbackDir = playbackFolder_;
            c.playbackFile = name;
            c.playList[0] = name;
            c.playList[1].clear();
            c.playListMode = 0;
            c.playListIndex = 0;
            c.playListCount = 1;
        });
    } else if (id == RecordFile) {
        if (std::optional<Split> split = splitAtLast(recordFileName(), kWindowsSeparator)) {
            recordFolder_ = split->folder;
            recordFileName() = split->name;
        }
        const std::string name = recordFileName();
        services_.storage->modifyControl([&](StorageControl& c) {
            c.recordDir = recordFolder_;
            c.recordFileName = name;
        });
        lastRecordFileName_ = name;
    }
}

void proppagePlayback::onEditText(int id) {
    if (id != RecordFile) return;
    recordFileName() = filterIllegalCharacters(recordFileName(), illegalFileNameCharacters(), "Filename");
}

// ---------------------------------------------------------------------------------------------
// The refresh.

void proppagePlayback::refresh() {
    updateData(true);
    refreshSteps(true);
    updateButtons();
    updateData(false);
}

void proppagePlayback::refreshWhileHidden() {
    refreshSteps(false);
}

void proppagePlayback::refreshSteps(bool visible) {
    if (reloaded_) {
        if (playbackState_ == PlaybackNone && !playbackFileName().empty()) playbackState_ = PlaybackStopped;
        if (recordState_ == RecordNone) recordState_ = RecordStopped;
        reloaded_ = false;
    }
    const StorageStatus status = services_.storage->getStorageStatus();
    const StorageControl copy = services_.storage->getStorageControl();

    // What plays, or what was named elsewhere (the command line, a peer): a short file can play
    // through between two refreshes and would never show.
    const std::string control = copy.playbackDir + '\n' + copy.playbackFile;
    const bool namedElsewhere = control != lastPlaybackControl_;
    lastPlaybackControl_ = control;
    const bool playing = status.playbackState == StorageStatus::kPlaybackPlaying || status.playbackState == 6;
    if (playing || namedElsewhere) {
        const int index = copy.playListIndex;
        if (copy.playListMode == 1 && index >= 0 && index < kPlayListCapacity)
            playbackFileName() = copy.playList[static_cast<size_t>(index)];
        else playbackFileName() = copy.playbackFile;
        // The folder goes with the name, so that a later commit of the box keeps it.
        playbackFolder_ = copy.playbackDir;
        if (visible && playing) member(PlaybackFileText).text = platform::toNativePath(status.playbackFileName);
    }

    // The player stops a playback that ended or failed, and the storage object a recording
    // its recorder reported failed: the page only shows it.
    playbackSteps(status, copy);
    if (visible && copy.recordFileName != lastRecordFileName_) {
        recordFileName() = copy.recordFileName;
        lastRecordFileName_ = copy.recordFileName;
    }
    recordSteps(status, copy, visible);
    // A stop takes at once; while the disk still writes what came before it, the page says how
    // much and how long.
    const std::string writing = recordStillWritingText(status);
    member(RecorderText).text = writing.empty() ? status.statusText : status.statusText + "  Stopped, " + writing;
}

void proppagePlayback::playbackSteps(const StorageStatus& status, const StorageControl& copy) {
    if (blockedByTransmission()) return;
    // Until the player took a new play its status still tells how the last one ended.
    const bool ending = status.playbackState == StorageStatus::kPlaybackEnded ||
                        status.playbackState == StorageStatus::kPlaybackError;
    if (ending && progress_ == ProgressRequested && status.playbackOpens == opensAtRequest_) return;
    bool stop = false;
    if (progress_ < ProgressChoosing) {
        switch (status.playbackState) {
            case StorageStatus::kPlaybackPlaying:
            case 6: {
                const int64_t size = status.playbackFileSize;
                const int64_t position = status.playbackBytesRead;
                // An empty file has played nothing of itself.
                const int percent =
                    size > 0 ? saturatingInt(static_cast<double>(position) * 100.0 / static_cast<double>(size)) : 0;
                if (copy.playListMode != 0)
                    setStatus(print("File %d of %d, %d%% Complete  ", copy.playListIndex + 1, copy.playListCount, percent));
                else setStatus(print("%d%% Complete ", percent));
                setSpeedText(print("Speed: %d", currentSpeed_ / 20));
                if (position > lastPosition_) {
                    progress_ = ProgressPlaying;
                    lastPosition_ = position;
                }
                if (status.playbackState == StorageStatus::kPlaybackPlaying && playbackState_ != PlaybackPaused)
                    playbackState_ = PlaybackPlaying;
                break;
            }
            case StorageStatus::kPlaybackEnded:
                // The player rests in this state until the next command: told once.
                if (progress_ == ProgressNone && playbackState_ != PlaybackPlaying && playbackState_ != PlaybackPaused)
                    break;
                setStatus("End of File", true);
                setSpeedText({});
                stop = true;
                break;
            case StorageStatus::kPlaybackError:
                if (progress_ == ProgressPlaying) {
                    setStatus("Playback Error", true);
                    setSpeedText({});
                    stop = true;
                } else if (progress_ == ProgressRequested) {
                    // The file gave no data at all: another one may be picked, once this
                    // refresh is done.
                    progress_ = ProgressChoosing;
                    chooser_ = ChooserDue;
                    setStatus("File Error");
                    setSpeedText({});
                    return;
                }
                break;
            case StorageStatus::kPlaybackLive:
                if (progress_ == ProgressPlaying) {
                    stop = true;
                } else {
                    playbackState_ = PlaybackStopped;
                    setSpeedText({});
                }
                break;
            default:
                if (progress_ == ProgressPlaying) {
                    setStatus({});
                    setSpeedText({});
                }
                break;
        }
    }
    if (stop) {
        shownPlaybackState_ = PlaybackUnshown;
        playbackState_ = PlaybackStopped;
        // The playback is over: an idle player afterwards has nothing more to stop.
        progress_ = ProgressNone;
    }
    // Stopped: no progress to show, but the outcome of the last playback stays.
    if (playbackState_ == PlaybackStopped && !outcomeShown_) {
        setStatus({});
        setSpeedText({});
    }
}

void proppagePlayback::openFileErrorChooser(bool visible) {
    // Refreshes while the chooser is open (its modal loop runs the timers) see ChooserOpen and
    // skip the playback part; they open no second chooser.
    if (chooser_ != ChooserDue) return;
    chooser_ = ChooserOpen;
    if (visible) {
        for (int id : kPlaybackButtons) member(id).enabled = false;
        updateData(false);
    }
    // The player stopped the failed play itself, so the play of what is chosen is a new
    // command it acts on. Nothing is held while the operator chooses: the player and the recorder go on. What is
    // chosen is stored as one change with its play.
    browsePlaybackFiles(playbackFolder_);
    chooser_ = ChooserNone;
    setStatus({});
    // Until the player took the new play its status still tells the old error: the page waits
    // for progress before it reads an error as this file's.
    progress_ = ProgressNone;
    shownPlaybackState_ = PlaybackUnshown;
    playbackState_ = PlaybackStopped;
    if (visible) {
        updateButtons();
        updateData(false);
    }
}

void proppagePlayback::recordSteps(const StorageStatus& status, const StorageControl& copy, bool visible) {
    switch (status.recordState) {
        case StorageStatus::kRecording:
            recordState_ = RecordRecording;
            // The recorder keeps the name as the system writes it; the operator reads a path of
            // this machine.
            member(RecordFileText).text = platform::toNativePath(recordFilesText(status));
            break;
        case 2:
        case StorageStatus::kRecordError:
            // Recording stops; another folder or name may be chosen.
            recordFileName() = copy.recordFileName;
            if (visible) {
                member(RecordFile).enabled = true;
                if (recordBrowseAllowed_) member(RecordBrowse).enabled = true;
            }
            recordState_ = RecordFailed;
            break;
        case StorageStatus::kRecordStopped:
            recordState_ = RecordStopped;
            break;
        case 6:
            recordState_ = RecordHeld;
            break;
        default:
            break;
    }
}

void proppagePlayback::updateButtons() {
    if (playbackState_ != shownPlaybackState_) {
        // Per state, which of PLAY, PAUSE, STOP, REWIND and FASTFORWARD are enabled.
        bool on[5] = {true, false, false, false, false};
        bool chooseFile = false;
        switch (playbackState_) {
            case PlaybackPlaying:
                on[1] = on[2] = on[4] = true;
                break;
            case PlaybackPaused:
                on[2] = true;
                break;
            case PlaybackRewound:
                on[1] = on[2] = on[3] = on[4] = true;
                break;
            case PlaybackBlocked:
                on[0] = false;
                break;
            default:
                chooseFile = true;
                break;
        }
        for (size_t i = 0; i < 5; ++i) member(kPlaybackButtons[i]).enabled = on[i];
        member(PlaybackFile).enabled = chooseFile;
        member(PlaybackBrowse).enabled = chooseFile;
        shownPlaybackState_ = playbackState_;
    }
    if (recordState_ != shownRecordState_) {
        if (recordState_ >= 0 && recordState_ <= 6) {
            const bool recording = recordState_ == RecordRecording;
            member(StopRecord).enabled = recording;
            member(NewFile).enabled = recording;
            member(Record).enabled = !recording;
            member(RecordFile).enabled = !recording;
            if (recordBrowseAllowed_) member(RecordBrowse).enabled = !recording;
        }
        shownRecordState_ = recordState_;
    }
}

}  // namespace qv
