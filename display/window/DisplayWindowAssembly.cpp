/*
 * Puts the displays window together and takes it down again. create() makes the window, then its
 * frames with their views, then the document that configures those views, then the links handed to
 * the window's core as raw pointers, and last the pages, whose creation starts the timer. From
 * then on the tick reaches the document and the floating frames through those links, while the
 * pages call back into the layout methods here. The destructor deletes the window first, while the
 * members its pages and views use are still alive.
 */
#include "display/window/DisplayWindowAssembly.h"

#include <algorithm>

#include "core/app/COkarn2App.h"
#include "core/sonar/TransmitState.h"
#include "core/sonarif/SonarIF.h"
#include "display/document/CSubBottomData.h"
#include "display/frames/MiniFrame.h"
#include "display/frames/MiniFrameSB.h"
#include "display/views/WaterfallViewBase.h"
#include "display/window/ControlPageWidget.h"
#include "display/window/SonarPulseTableVersions.h"
#include "display/window/SubBottomDataLink.h"

namespace qv {

// A floating frame's toolbar boxes, refreshed by the display tick.
class DisplayWindowAssembly::FrameTick final : public FloatingFrameLink {
public:
    explicit FrameTick(MiniFrame* frame) : frame_(frame) {}
    void refresh() override {
        if (frame_) frame_->refresh();
    }

private:
    // Becomes null by itself when Qt deletes the frame with its parent, so a refresh after that
    // does nothing.
    QPointer<MiniFrame> frame_;
};

// The factory is built from services_, not from the parameter, which has been moved from by then.
// This relies on services_ being declared before factory_.
DisplayWindowAssembly::DisplayWindowAssembly(DisplayWindowServices services)
    : services_(std::move(services)),
      factory_(views_, services_.app.waterfallArrangement,
               ViewEnvironment{services_.app.systemType.load(), &services_.paneLayout,
                               services_.targetExport}) {}

DisplayWindowAssembly::~DisplayWindowAssembly() {
    // The window takes its pages (which leave the document's page register), the pane frame
    // and the floating frames with every view (which leave the view table) with it.
    if (window_) {
        // No tick may start while the window is being taken apart. If the parent has already
        // deleted the window, the QPointer is null and this block is skipped.
        window_->stopTimer();
        delete window_.data();
    }
}

bool DisplayWindowAssembly::create(QWidget* parent, bool noSaveMode) {
    if (window_) return false;
    COkarn2App& app = services_.app;
    const SystemType systemType = app.systemType.load();
    window_ = new DisplayWindow(parent);
    if (parent) window_->setGeometry(parent->rect());

    makeDisplays(floatingFramePlan(systemType, app.waterfallArrangement, app.subBottomArrangement,
                                   app.displayLayout));

    // The document configures the views it finds in the table, so it comes after them.
    document_ = std::make_unique<CSubBottomData>(
        views_, DocumentSetup{services_.displaySettings, services_.general, app.profile(), systemType, app.waterfallArrangement,
                             services_.multiPingAlgorithm});
    // Handed over before any page exists, so the survey source is in place when the pages are
    // made.
    if (services_.surveyDefaults) document_->setSurveySource(services_.surveyDefaults);
    documentLink_ = std::make_unique<SubBottomDataLink>(*document_);
    // Slots the plan left empty are null. The side-scan frames keep a pointer into the document,
    // which is why the document must outlive the window.
    for (MiniFrame* frame : floating_) {
        if (frame && frame->kind() == FloatingFrameControls::Kind::SideScan) frame->setDocument(&document_->state());
    }

    DisplayWindowCore& core = window_->core();
    core.setDisplayQueue(services_.displayQueues.displayQueue());
    core.setDocument(documentLink_.get());
    // Must come before createPages(): the core passes the transmit-controls flag straight to the
    // main frame while making the pages, and without a main frame that flag is dropped.
    core.setMainFrame(services_.mainFrame);
    if (services_.serialOutputs) core.setSerialOutputs(services_.serialOutputs, &services_.general);
    if (services_.sonar) {
        pulseTables_ = std::make_unique<SonarPulseTableVersions>(*services_.sonar);
        core.setPulseTables(pulseTables_.get());
    }
    // The tick refreshes the side-scan frames (motion tolerant, low, high, very high), then the
    // sub-bottom ones: the slot order.
    for (MiniFrame* frame : floating_) {
        if (!frame) continue;
        // The core keeps the raw pointer. Each FrameTick has its own allocation, so its address
        // holds when the vector grows.
        frameTicks_.push_back(std::make_unique<FrameTick>(frame));
        core.addFloatingFrame(frameTicks_.back().get());
    }
    window_->show();
    // The callbacks hold this assembly and the window's core by reference, so they may be called
    // only while both live.
    const ControlPageContext context{
        .document = document_.get(),
        .applySideScanLayout = [this] { applySideScanLayout(); },
        .applySubBottomLayout = [this] { applySubBottomLayout(); },
        .setPulseSelectionValid = [&core](bool valid) { core.setTransmitControlsAvailable(valid ? 1 : 0); },
        .transmitAllowed = [&core] { return core.isTransmitCommandEnabled(); }};
    // Both ways end in the window's createPages(), which starts the timer only after the pages
    // were made, so the first tick finds every link above set. On failure the timer is not
    // started.
    if (services_.pages) return window_->createPages(systemType, noSaveMode, *services_.pages, context);
    ControlPageWidgetFactory placeholders;
    return window_->createPages(systemType, noSaveMode, placeholders, context);
}

void DisplayWindowAssembly::makeDisplays(const FloatingFramePlan& plan) {
    COkarn2App& app = services_.app;
    if (plan.paneFrame) {
        paneFrame_ = new CSplitterFrame(factory_, app, services_.paneLayout, window_);
        paneFrame_->setObjectName(QStringLiteral("Split Holder"));
        // A copy, so services_ keeps the caller's sources unchanged. Only pingFlags is replaced,
        // and only when there is a transmit state; otherwise the caller's own stays.
        CSplitterFrame::Sources sources = services_.paneSources;
        if (const TransmitState* transmit = services_.transmit)
            sources.pingFlags = [transmit] { return transmit->pingFlags(); };
        paneFrame_->setSources(std::move(sources));
        // A type without an arrangement keeps the empty frame: the window still has its pages.
        paneFrame_->build();
        // Lays the window out at once, with the pane frame above the control bar.
        window_->setPaneFrame(paneFrame_);
    }
    for (const FloatingFrameSpec& spec : plan.frames) {
        PaneLayoutState& panes = services_.paneLayout;
        MiniFrame* frame = spec.subBottom ? new MiniFrameSB(services_.displaySettings, factory_, panes, window_)
                                          : new MiniFrame(services_.displaySettings, factory_, panes, window_);
        frame->setObjectName(QString::fromLatin1(spec.windowName.data(), static_cast<qsizetype>(spec.windowName.size())));
        frame->assignChannels(static_cast<unsigned>(spec.displayChannel), static_cast<unsigned>(spec.viewChannel));
        frame->setTitle(QString::fromLatin1(spec.title.data(), static_cast<qsizetype>(spec.title.size())));
        // The slot's number is the array index. transmittingFrames() casts the index back to a
        // slot, so the enumerators must stay within the six entries and keep their order.
        floating_[static_cast<size_t>(spec.slot)] = frame;
        frame->setHiddenWhenMinimised(spec.startHidden);
        // In a window of 1600 by 1000 a hidden frame gets 1200 by 900. The multiplication comes
        // first because 3 / 4 alone is 0 in integers.
        if (spec.startHidden) {
            // It exists with its views, minimised and hidden: the main frame's waterfall command
            // finds it minimised and brings it up at the first press, at the size a displays
            // window is made with (three quarters of its owner's width, nine tenths of its
            // height): no saved placement reaches a hidden frame, and unsized it would open as
            // high as its toolbar, with no room for its panes.
            frame->setGeometry(0, 0, window_->width() * 3 / 4, window_->height() * 9 / 10);
            // Adds the minimised bit and keeps the other state bits.
            frame->setWindowState(frame->windowState() | Qt::WindowMinimized);
            frame->hide();
        } else {
            frame->show();
        }
    }
}

MiniFrame* DisplayWindowAssembly::floatingFrame(FloatingFrameSlot slot) const {
    const auto i = static_cast<size_t>(slot);
    // Returns null for an empty slot and for a number past the array; a negative one turns into a
    // huge index and fails the same test.
    return i < floating_.size() ? floating_[i] : nullptr;
}

std::vector<const QWidget*> DisplayWindowAssembly::transmittingFrames() const {
    std::vector<const QWidget*> frames;
    // Read once, so the side-scan slots are judged by the same flags. Without a transmit state the
    // value is 0 and no side-scan frame counts as transmitting.
    const uint32_t pinging = services_.transmit ? services_.transmit->pingFlags() : 0;
    const bool subBottom = services_.sonar && services_.sonar->getSubsystemConfig(0).SonarOn != 0;
    // With only kHighFrequency set, the motion-tolerant and high-frequency slots qualify, while
    // the low and very high ones do not. The sub-bottom slots ignore the ping flags and follow
    // SonarOn of subsystem 0.
    auto transmits = [&](FloatingFrameSlot slot) {
        switch (slot) {
            case FloatingFrameSlot::MotionTolerant: return pinging != 0;
            case FloatingFrameSlot::LowFrequency: return (pinging & TransmitState::kLowFrequency) != 0;
            case FloatingFrameSlot::HighFrequency: return (pinging & TransmitState::kHighFrequency) != 0;
            case FloatingFrameSlot::VeryHighFrequency: return (pinging & TransmitState::kVeryHighFrequency) != 0;
            case FloatingFrameSlot::SubBottom:
            case FloatingFrameSlot::SubBottom2: return subBottom;
        }
        return false;
    };
    for (size_t i = 0; i < floating_.size(); ++i) {
        const MiniFrame* frame = floating_[i];
        // Qt reports a minimised window as visible, so both tests are needed.
        if (frame && frame->isVisible() && !frame->isMinimized() && transmits(static_cast<FloatingFrameSlot>(i)))
            frames.push_back(frame);
    }
    return frames;
}

void DisplayWindowAssembly::applySideScanLayout() {
    // Comes before any relayout because the pane frame takes its ping flags from the transmit
    // state.
    if (services_.transmit) services_.transmit->applyPingFlags();
    if (paneFrame_) paneFrame_->relayout();
    for (MiniFrame* frame : floating_) {
        if (frame && frame->kind() == FloatingFrameControls::Kind::SideScan) frame->applyLayout();
    }
}

// Also called by the pages through their context. The floating frames are left as they are.
void DisplayWindowAssembly::applySubBottomLayout() {
    if (services_.transmit) services_.transmit->applySinglePulse();
    if (paneFrame_) paneFrame_->relayout();
}

WaterfallLineCounts DisplayWindowAssembly::waterfallLines() const {
    WaterfallLineCounts lines;
    for (ViewKind kind : {ViewKind::SideScanWaterfall, ViewKind::SubBottomWaterfall}) {
        for (int slot = 0; slot < DisplayViewTable::slotCount(kind); ++slot) {
            // The cast gives null for an empty slot as well as for a view of another class, so
            // both are passed over.
            if (auto* v = dynamic_cast<WaterfallViewBase*>(views_.at(kind, slot))) {
                // Two views with 500 and 300 traces taken, 20 of the first off screen, give drawn
                // 800 and offScreen 20. A trace taken by two views counts twice.
                lines.drawn += v->engine().tracesTaken();
                lines.offScreen += v->offScreenLines();
            }
        }
    }
    return lines;
}

// Does nothing before create() or once the window is gone.
void DisplayWindowAssembly::reloadPages() {
    if (window_) window_->core().reloadPages();
}

void DisplayWindowAssembly::saveDisplaySettings() {
    if (document_) document_->saveSettings();
}

}  // namespace qv
