/*
 * Builds the program's parts in the order they depend on each other, connects them with callbacks,
 * and takes them down again. The serial output, the coverage server, the topside receiver and the
 * window work from one settings file, and the two links hand their work to the window over a
 * shared dialog queue. Shutdown first stops the links, then lets the window handle what is still
 * queued, saves the settings and destroys the parts. The closing line can be asked for before or
 * after that, since the counts are copied out before their owners go.
 */
#include "apps/glimmark/GlimmarkProgram.h"

#include <unistd.h>

#include <cstdio>

#include "common/serial/SerialDevicePath.h"
#include "common/settings/ProfileSection.h"
#include "platform/NativePath.h"
#include "targets/ui/GlimmarkWindowsInstall.h"
#include "ui/ScreenColormap.h"

#include "targets/views/TargetViewsPanel.h"

namespace qv::glimmark {

GlimmarkProgram::GlimmarkProgram(GlimmarkOptions options) : options_(std::move(options)) {}

GlimmarkProgram::~GlimmarkProgram() { shutdown(); }

int GlimmarkProgram::start() {
    ui::useTheScreensColormap();
    // Loaded before anything else is built, because the target name and the serial switch below
    // are taken from it.
    settings_.load(options_.iniPath);
    serialValues_ = std::make_unique<SerialValuesStore>(settings_.nalvoTargetName);
    // Made even when vardon is not 1, so that the sentence sink and shutdown can use it without a
    // null check; only its start depends on the switch.
    serial_ = std::make_unique<SerialOutput>(options_.iniPath, *serialValues_);
    if (settings_.vardon == 1) {
        // A flag file left from an earlier run would block every save.
        ::unlink(platform::toNativePath(settings_.nalvoFlagFilename).c_str());
        const std::string prefix = settings::ProfileSection("SerialPorts", options_.iniPath).readString("DevicePrefix", "");
        if (!prefix.empty()) setSerialDevicePrefix(prefix);
        serial_->start();
    }
    dialogQueue_ = DialogQueue::create();
    // started_ is still false here, so a later shutdown() returns at once and does not touch the
    // parts that were never made.
    if (!dialogQueue_) return kNoQueueExit;
    coverage_ = std::make_unique<CoverageServer>(options_.iniPath, *dialogQueue_);
    coverage_->setOwnListeners(&ownListeners_);
    exports_ = std::make_unique<ProgramExports>(settings_, *coverage_);
    // A chooser, runner or panel maker given in the options replaces the program's own, and one
    // left unset falls back to it.
    window_ = std::make_unique<CGlimmarkDlg>(GlimmarkWindowContext{
        .settings = settings_,
        .iniPath = options_.iniPath,
        .dialogQueue = *dialogQueue_,
        .exports = *exports_,
        .fileChooser = options_.fileChooser ? *options_.fileChooser : static_cast<ui::FileChooser&>(qtChooser_),
        .modalRunner = options_.modalRunner ? *options_.modalRunner : static_cast<ui::ModalRunner&>(qtRunner_),
        .serialValues = [this] { return serialValues_->current(); },
        .viewPanel = options_.viewPanel ? options_.viewPanel : makeTargetViewsPanel,
    });
    // The pixels are copied into the caller's buffer and the returned reference points at that
    // copy, so a later redraw of the view does not change them. It is valid only as long as the
    // caller keeps the buffer unchanged.
    exports_->setImageSource([this](std::vector<uint8_t>& copy) {
        // The options may supply a panel of another kind; the cast then gives null and the target
        // has no picture.
        auto* panel = dynamic_cast<TargetViewsPanel*>(&window_->viewPanel());
        // A target the main view does not draw (an incomplete capture) has no picture: the
        // view's buffer still holds the last drawn target, whose picture and mark would be
        // saved under this target's name.
        if (!panel || !panel->views().mainDrawn()) return TargetImageRef{};
        const MainViewImage& view = panel->views().mainView();
        copy = view.targetImage;
        return TargetImageRef{&copy, view.width(), view.height(), view.markColumn, window_->workflow().viewPixelSize()};
    });
    exports_->setSentenceSink([this](std::string sentence) { serial_->queueSerialSentence(std::move(sentence)); });
    // A TID sentence names the next target and gives its number.
    window_->addTimerHook([this] {
        if (auto tid = serialValues_->takeTid()) {
            settings_.nextTarget = tid->number;
            settings_.nalvoTargetName = tid->name;
            // Written at once instead of waiting for the full save in shutdown().
            settings_.saveCounters(options_.iniPath);
        }
    });
    infoWindows_ = installGlimmarkWindows(
        *window_, settings_, exports_->logs(),
        options_.modalRunner ? *options_.modalRunner : static_cast<ui::ModalRunner&>(qtRunner_));
    receive_ = std::make_unique<TopsideReceive>(options_.iniPath, *dialogQueue_);
    receive_->setOwnListeners(&ownListeners_);
    // The links start only after the image source, the sentence sink and the timer hook are in
    // place.
    receive_->startTopsideReceive();
    coverage_->startCoverageServer();
    window_->start();
    // Set last, because shutdown() uses the parts without null checks and so may run only after a
    // complete start.
    started_ = true;
    return 0;
}

void GlimmarkProgram::shutdown() {
    // The destructor calls this too, so a second call after an explicit shutdown must do nothing.
    if (shutDown_ || !started_) return;
    shutDown_ = true;
    if (settings_.vardon == 1) serial_->saveSettings();
    receive_->stopTopsideReceive();
    receive_->join(kJoinDeadlineMs);
    serial_->stop();
    coverage_->stopCoverageServer();
    coverage_->join(kJoinDeadlineMs);
    // A target or an open request the links took just before the close is still handled.
    window_->dispatchPending();
    // Follows the dispatch above, so that whatever the last targets change in the settings is
    // saved as well.
    settings_.save(options_.iniPath);
    connections_ = receive_->connections();
    received_ = window_->workflow().counters().targetsArrived;
    stored_ = window_->workflow().counters().candidatesStored;
    opened_ = window_->workflow().counters().targetsOpened;
    // The information windows go before the window they were installed on, and the window before
    // the exports it was given. The queue goes last, since the receiver and the coverage server
    // were both built on it.
    infoWindows_.reset();
    window_.reset();
    receive_.reset();
    exports_.reset();
    coverage_.reset();
    dialogQueue_.reset();
}

std::string GlimmarkProgram::closingLine() const {
    int connections = connections_;
    uint64_t received = received_;
    uint64_t stored = stored_;
    uint64_t opened = opened_;
    // Without a window, either before the start or after the shutdown, the copies in the members
    // stand.
    if (window_) {
        connections = receive_->connections();
        received = window_->workflow().counters().targetsArrived;
        stored = window_->workflow().counters().candidatesStored;
        opened = window_->workflow().counters().targetsOpened;
    }
    // The fixed text takes 78 characters, three 20-digit counts 60 and the longest int 11: 149
    // with the terminator still to add, so 200 is enough.
    char line[200];
    std::snprintf(line, sizeof line,
                  "glimmark: %d connections, %llu targets received, %llu candidates stored, %llu targets opened",
                  connections, static_cast<unsigned long long>(received), static_cast<unsigned long long>(stored),
                  static_cast<unsigned long long>(opened));
    return line;
}

}  // namespace qv::glimmark
