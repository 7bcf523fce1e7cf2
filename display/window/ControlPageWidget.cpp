/*
 * Shows a control-bar page as a column of labels: its title, a description of its arguments, and a
 * status line rewritten on each refresh from the counters and the stored meters. document_ is set
 * only when the page registers as a meter page, and it decides both whether the meters are shown
 * and whether the destructor unregisters.
 */
#include "display/window/ControlPageWidget.h"

#include <QLabel>
#include <QVBoxLayout>

#include "display/document/CSubBottomData.h"

namespace qv {
namespace {

const char* kindText(ControlPageKind kind) {
    switch (kind) {
        case ControlPageKind::Transmit:
            return "sonar transmit settings and the latest ping's meters";
        case ControlPageKind::Signal:
            return "the latest ping's signal meters";
        case ControlPageKind::Display:
            return "display channel settings";
        case ControlPageKind::Channel:
            return "the settings of one display channel";
        case ControlPageKind::Disk:
            return "recording and playback";
        case ControlPageKind::Status:
            return "navigation and sensor status";
        case ControlPageKind::NavFile:
            return "navigation files";
        case ControlPageKind::ImageCapture:
            return "image capture";
    }
    return "";
}

// The size is passed along with the data because a string_view need not end in a null character.
QString describe(const ControlPageArgs& a) {
    const ControlPageClass& cls = controlPageClass(a.id);
    QString text =
        QString::fromUtf8(cls.className.data(), static_cast<qsizetype>(cls.className.size())) +
        ": " + QString::fromUtf8(kindText(cls.kind));
    if (cls.kind == ControlPageKind::Channel)
        text += QString(" (display channel %1, view %2)").arg(a.displayChannel).arg(a.viewChannel);
    if (a.id == ControlPageId::ImageCaptureSingle)
        text += QString(" (display channel %1)").arg(a.displayChannel);
    if (a.id == ControlPageId::NavFile)
        text += QString(" (%1 sub-bottom file(s))").arg(a.navFileCount);
    return text;
}

}  // namespace

ControlPageWidget::ControlPageWidget(const ControlPageArgs& args, CSubBottomData* document)
    : ControlPage(args) {
    setObjectName(
        QString::fromUtf8(controlPageClass(args.id).className.data(),
                          static_cast<qsizetype>(controlPageClass(args.id).className.size())));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QString::fromUtf8(args.title.data(), static_cast<qsizetype>(args.title.size())), this));
    layout->addWidget(new QLabel(describe(args), this));
    status_ = new QLabel(this);
    layout->addWidget(status_);
    layout->addStretch(1);
    if (document) {
        // Ids without a meter slot leave document_ null, even when a document was given.
        if (const auto slot = meterSlotFor(args.id)) {
            document_ = document;
            document_->registerPage(*slot, this);
        }
    }
    // Counts as the first load, so the first refresh reads "refreshed 1 times, loaded 1 times".
    // The status label stays empty until then.
    loadSettings();
}

ControlPageWidget::~ControlPageWidget() {
    // Uses the document, so it must still exist here.
    if (document_) document_->unregisterPage(this);
}

// Qt reports a widget as not visible while a parent is hidden, so a page on an unselected tab
// counts as not shown.
bool ControlPageWidget::isShown() const {
    return isVisible();
}

// The new count appears only at the next refresh.
void ControlPageWidget::loadSettings() {
    ++reloads_;
}

void ControlPageWidget::refresh() {
    ++refreshes_;
    status_->setText(statusText());
}

QString ControlPageWidget::statusText() const {
    QString text = QString("refreshed %1 times, loaded %2 times").arg(refreshes_).arg(reloads_);
    if (document_) text += "\n" + QString::fromStdString(meters_.text());
    return text;
}

}  // namespace qv
