/*
 * Hosts a toolbar above one pane frame, side-scan or sub-bottom, in a window of its own. Toolbar
 * actions go through triggerCommand to the gain controls, whose returned texts are written back to
 * the value boxes, and refresh() brings in changes made elsewhere. Window events end in onSize,
 * which records the size and passes the area below the toolbar to the panes. Resetting the
 * displays replays that recorded size.
 */
#include "display/frames/MiniFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QToolBar>

#include "display/frames/CSBSplitterFrame.h"
#include "display/frames/CSSSplitterFrame.h"
#include "display/views/DisplayState.h"
#include "ui/ValueBox.h"

namespace qv {

namespace {

// A toolbar button: id, text (prompt and tool tip), glyph of its 16 x 15 bitmap.
struct Button {
    // Stored as the action's data, where action() looks for it.
    int id;
    const char* text;
    const char* glyph;
};

constexpr int kBoxSlotWidth = 46;
constexpr int kSpacerWidth = 18;

QIcon glyphIcon(const char* glyph) {
    QPixmap pixmap(16, 15);
    // A new pixmap has undefined contents, so it must be filled before the glyph is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QString::fromLatin1(glyph));
    return QIcon(pixmap);
}

}  // namespace

MiniFrame::MiniFrame(DisplaySettings& store, PaneViewFactory& factory, PaneLayoutState& paneLayout, QWidget* owner)
    : MiniFrame(store, factory, paneLayout, owner, FloatingFrameControls::Kind::SideScan) {}

// The toolbar is built before the panes because their first geometry starts at its height. Just
// one of the two pane pointers is set, and later calls test them to tell which kind of frame this
// is.
MiniFrame::MiniFrame(DisplaySettings& store, PaneViewFactory& factory, PaneLayoutState& paneLayout, QWidget* owner,
                     FloatingFrameControls::Kind kind)
    : QWidget(owner), paneLayout_(paneLayout), controls_(store, kind) {
    // An overlapped window of its own; its close box minimises it (closeEvent).
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint);
    buildToolBar();
    // A pane frame whose build fails stays empty: the frame then shows no panes.
    PaneFrame* frame = nullptr;
    if (kind == FloatingFrameControls::Kind::SideScan) {
        sideScanPanes_ = new CSSSplitterFrame(factory, paneLayout_, this);
        sideScanPanes_->build();
        frame = sideScanPanes_;
    } else {
        subBottomPanes_ = new CSBSplitterFrame(factory, paneLayout_, this);
        subBottomPanes_->build();
        frame = subBottomPanes_;
    }
    // Clamped so that a window shorter than its toolbar does not give the panes a negative height.
    frame->setGeometry(0, toolBar_->height(), width(), std::max(height() - toolBar_->height(), 0));
}

MiniFrame::~MiniFrame() = default;

void MiniFrame::buildToolBar() {
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("toolBar"));
    toolBar_->setIconSize(QSize(16, 15));
    toolBar_->setMovable(false);
    const bool sideScan = kind() == FloatingFrameControls::Kind::SideScan;
    auto add = [this](const Button& b) {
        QAction* a = toolBar_->addAction(glyphIcon(b.glyph), QString::fromLatin1(b.text));
        a->setData(b.id);
        a->setToolTip(a->text());
        a->setStatusTip(a->text());
        // The id is copied into the handler because the Button is a temporary that is gone once
        // add returns.
        connect(a, &QAction::triggered, this, [this, id = b.id] { triggerCommand(id); });
    };
    add({kNormalizeGain, "Normalize Gain", "N"});
    add({kDecreaseGain, "Decrease Gain", "-"});
    gainBox_ = addValueBox(kGainBoxId, QStringLiteral("Video Gain"));
    add({kIncreaseGain, "Increase Gain", "+"});
    addSpacer(kSpacerWidth);
    add({kAutoSetTvg, "Auto Set TVG", "A"});
    add({kDecreaseTvg, "Decrease TVG", "-"});
    tvgBox_ = addValueBox(kTvgBoxId, QStringLiteral("TVG"));
    add({kIncreaseTvg, "Increase TVG", "+"});
    addSpacer(kSpacerWidth);
    if (sideScan) {
        add({kToggleSpeedCorrection, "Toggle Speed Correction", "S"});
        // The button stays down while the correction is on, so the operator sees what S did.
        speedCorrection_ = toolBar_->actions().back();
        speedCorrection_->setCheckable(true);
        addSpacer(kSpacerWidth);
    }
    add({kResetDisplays, "Reset Displays", "R"});

    // The handler returns the text to show after a commit. Without a display channel there is no
    // value in force, so the box gets back the text it already shows.
    gainBox_->setInteger(-FloatingFrameControls::kGainLimit, FloatingFrameControls::kGainLimit,
                         [this](std::optional<int64_t> v) {
                             const auto text = controls_.commitGain(v);
                             return text ? QString::fromStdString(*text) : gainBox_->shownText();
                         });
    tvgBox_->setInteger(-FloatingFrameControls::kTvgLimit, FloatingFrameControls::kTvgLimit,
                        [this](std::optional<int64_t> v) {
                            const auto text = controls_.commitTvg(v);
                            return text ? QString::fromStdString(*text) : tvgBox_->shownText();
                        });
    toolBar_->adjustSize();
    // Until this is set, onSize records sizes but leaves the toolbar and panes alone.
    toolBarCreated_ = true;
    toolBar_->show();
}

ui::ValueBox* MiniFrame::addValueBox(int id, const QString& tip) {
    // The box sits in a slot of the toolbar, inset 5 pixels left and right and 2 top and bottom.
    auto* slot = new QWidget(toolBar_);
    slot->setFixedWidth(kBoxSlotWidth);
    auto* layout = new QHBoxLayout(slot);
    layout->setContentsMargins(5, 2, 5, 2);
    auto* box = new ui::ValueBox(slot);
    box->setObjectName(QStringLiteral("box%1").arg(id));
    box->setToolTip(tip);
    box->setStatusTip(tip);
    box->showText(QStringLiteral("0"));
    layout->addWidget(box);
    toolBar_->addWidget(slot);
    return box;
}

void MiniFrame::addSpacer(int width) {
    auto* spacer = new QWidget(toolBar_);
    spacer->setFixedWidth(width);
    toolBar_->addWidget(spacer);
}

// Box slots and spacers are actions without data, which read as 0, so 0 would find the first of
// them and cannot serve as a command id.
QAction* MiniFrame::action(int id) const {
    for (QAction* a : toolBar_->actions()) {
        if (a->data().toInt() == id) return a;
    }
    return nullptr;
}

PaneFrame* MiniFrame::panes() const {
    if (sideScanPanes_) return sideScanPanes_;
    return subBottomPanes_;
}

void MiniFrame::assignChannels(unsigned displayChannel, unsigned viewChannel) {
    // A refused view channel leaves the panes on their previous one, though the controls may have
    // taken the display channel.
    if (!controls_.assignChannels(displayChannel, viewChannel)) return;
    if (sideScanPanes_) sideScanPanes_->setViewChannel(viewChannel);
    if (subBottomPanes_) subBottomPanes_->setSelector(viewChannel);
}

void MiniFrame::setTitle(const QString& text) {
    setWindowTitle(text);
    setWindowIcon(glyphIcon("Q"));
}

void MiniFrame::setDocument(DisplayState* document) {
    // Null is ignored and the earlier document stays. The pointer is read on later refreshes and
    // toggles, so the document must remain alive for as long as those can run.
    if (document) document_ = document;
}

void MiniFrame::showBoxText(ui::ValueBox* box, const std::optional<std::string>& text) {
    if (text) box->showText(QString::fromStdString(*text));
}

void MiniFrame::refresh() {
    const std::optional<FloatingFrameControls::Refresh> r = controls_.refresh();
    // Without a display channel nothing is updated, the speed-correction button included.
    if (!r) return;
    showBoxText(gainBox_, r->gainText);
    gainBox_->setEnabled(r->gainEnabled);
    showBoxText(tvgBox_, r->tvgText);
    tvgBox_->setEnabled(r->tvgEnabled);
    showSpeedCorrection();
}

bool MiniFrame::speedCorrectionShown() const { return speedCorrection_ && speedCorrection_->isChecked(); }

void MiniFrame::showSpeedCorrection() {
    if (!speedCorrection_) return;
    const int v = controls_.viewChannel();
    // The button shows as up without a document or with a view channel outside its table.
    const bool on = document_ && v >= 0 && v < DisplayState::kViewChannels &&
                    document_->channels[static_cast<size_t>(v)].speedCorrect != 0;
    // A click toggles the check by itself: the document's flag decides what shows.
    speedCorrection_->setChecked(on);
}

// The result tells whether the id is known, not whether the command had an effect: a gain step
// without a display channel still returns true.
bool MiniFrame::triggerCommand(int id) {
    switch (id) {
        case kDecreaseGain:
            showBoxText(gainBox_, controls_.decreaseGain());
            return true;
        case kIncreaseGain:
            showBoxText(gainBox_, controls_.increaseGain());
            return true;
        case kNormalizeGain:
            // No text comes back here; the next refresh finds the changed gain and rewrites the
            // box.
            controls_.normalizeGain();
            return true;
        case kAutoSetTvg:
            controls_.autoSetTvg();
            return true;
        case kDecreaseTvg:
            showBoxText(tvgBox_, controls_.decreaseTvg());
            return true;
        case kIncreaseTvg:
            showBoxText(tvgBox_, controls_.increaseTvg());
            return true;
        case kToggleSpeedCorrection:
            controls_.toggleSpeedCorrection(document_);
            showSpeedCorrection();
            return true;
        case kResetDisplays:
            refreshLayout();
            return true;
        default:
            return false;
    }
}

// Lays out at the pane frame's own stored size, without the size change and capture that onSize
// brings.
void MiniFrame::applyLayout() {
    if (sideScanPanes_) sideScanPanes_->layout(sideScanPanes_->storedWidth(), sideScanPanes_->storedHeight());
    else if (subBottomPanes_) subBottomPanes_->layout(subBottomPanes_->storedWidth(), subBottomPanes_->storedHeight());
}

void MiniFrame::refreshLayout() {
    const int v = controls_.viewChannel();
    // Copied first because onSize overwrites the stored members. With a stored 800 x 600, the
    // calls below pass 799 and then 800; reading the member again would give 799 and leave the
    // frame a pixel narrow.
    const int w = storedWidth_, h = storedHeight_;
    const SizeType type = storedType_;
    if (v < 0) {
        if (w > 0 && h > 0) {
            onSize(type, w - 1, h);
            onSize(type, w, h);
        }
        return;
    }
    // Must precede the relayout, which reads these fractions. Sub-bottom frames have fixed
    // proportions and nothing to reset.
    if (kind() == FloatingFrameControls::Kind::SideScan) paneLayout_.resetFractions(v);
    if (w > 0 && h > 0) {
        // A real size change makes the pane frame lay its panes out again; with the fractions
        // held it uses those just stored, while the views record their new sizes.
        paneLayout_.holdFractions(v, true);
        onSize(type, w - 1, h);
        onSize(type, w, h);
        // Released once both passes are done, so that the operator's next resize is captured
        // again.
        paneLayout_.holdFractions(v, false);
    }
}

// The size is recorded before the early returns below, so refreshLayout can replay it even when
// nothing was laid out.
void MiniFrame::onSize(SizeType type, int width, int height) {
    storedType_ = type;
    storedWidth_ = width;
    storedHeight_ = height;
    if (toolBarCreated_) toolBar_->setGeometry(0, 0, std::max(width, 0), toolBar_->sizeHint().height());
    PaneFrame* p = panes();
    if (!p || !toolBarCreated_) return;
    const int t = toolBar_->height();
    // The panes get what the toolbar leaves: a height of 300 under a toolbar of 30 gives them 270.
    const int e = height - t;
    if (e <= 0) {
        // With no room left the pane frame is told of a zero height, and its geometry stays as it
        // was.
        p->onSize(type, width, 0);
        return;
    }
    p->onSize(type, width, e);
    p->setGeometry(0, t, width, e);
}

void MiniFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    onSize(sizeTypeOf(this), event->size().width(), event->size().height());
}

void MiniFrame::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    // A minimised window has no client area; a restored one is laid out again.
    if (isMinimized()) onSize(SizeType::Minimized, 0, 0);
    else onSize(sizeTypeOf(this), width(), height());
}

void MiniFrame::closeEvent(QCloseEvent* event) {
    // The frame lives as long as the displays window. Window managers draw a close box on
    // every window whatever it asks for; a close box that did nothing would leave the
    // operator without a way to put the frame aside, so it minimises the frame as the main
    // frame's waterfall command does.
    event->ignore();
    if (!shownNormally()) return;
    // Adding the flag keeps the other state bits, so a maximised frame is still marked maximised
    // when it is restored.
    setWindowState(windowState() | Qt::WindowMinimized);
    if (hiddenWhenMinimised_) hide();
}

}  // namespace qv
