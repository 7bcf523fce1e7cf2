#include "pages/DiskPageWidget.h"

#include <QMetaObject>
#include <QVBoxLayout>

#include "pages/BrowseForFolder.h"
#include "pages/ControlBarPageWidget.h"
#include "pages/PictureButton.h"
#include "platform/ModalLoops.h"
#include "platform/NativePath.h"
#include "ui/FormWidget.h"

namespace qv {
namespace {

using D = proppagePlayback;

}  // namespace

const ui::FormLayout& diskLayout() {
    // Each section's file box and buttons in one row, the name of the file in use under them:
    // three rows each were taller than the room under the displays at the main window's first
    // size, and the Record rows lay below it.
    static const ui::FormLayout kLayout{
        {{0, "Playback",
          {{{D::PlaybackFileLabel, {}}, {D::PlaybackFile, {}, true}, {D::PlaybackBrowse, {}}, {D::Play, {}},
            {D::Pause, {}}, {D::Stop, {}}, {D::Rewind, {}}, {D::FastForward, {}}, {D::StatusText, {}},
            {D::SpeedText, {}}},
           {{D::PlaybackFileText, {}, true}}}},
         {0, "Record",
          {{{D::RecordFile, {}, true}, {D::RecordBrowse, {}}, {D::Record, {}}, {D::StopRecord, {}}, {D::NewFile, {}},
            {D::RecorderText, {}}},
           {{D::RecordFileText, {}, true}}}}},
        true};
    return kLayout;
}

DiskPageWidget::DiskPageWidget(std::unique_ptr<proppagePlayback> page, ui::FileChooser* files, QWidget* parent)
    : QWidget(parent), ControlPage(page->args()), page_(std::move(page)), files_(files ? *files : ownChooser_) {
    setObjectName(QString::fromUtf8(page_->className().data(), static_cast<qsizetype>(page_->className().size())));
    auto* column = new QVBoxLayout(this);
    // The transport buttons are pictures; the two "Browse ..." buttons are the form's own.
    form_ = new ui::FormWidget(*page_, diskLayout(), this, [](int id, const ui::FormControl& c) -> QAbstractButton* {
        if (id == D::PlaybackBrowse || id == D::RecordBrowse) return nullptr;
        return new PictureButton(c.text);
    });
    placeUnderTheDisplays(*column, *form_);
    page_->setChoosers(this);
    page_->initDialog();
    form_->showControlStates();
}

DiskPageWidget::~DiskPageWidget() {
    page_->setChoosers(nullptr);
    // The form goes while the page it reports to still exists.
    delete form_;
}

QWidget* DiskPageWidget::control(int id) const {
    return form_->control(id);
}

void DiskPageWidget::refresh() {
    page_->refresh();
    form_->showControlStates();
    postFileErrorChooser();
}

void DiskPageWidget::refreshWhileHidden() {
    page_->refreshWhileHidden();
    form_->showControlStates();
    postFileErrorChooser();
}

void DiskPageWidget::postFileErrorChooser() {
    // The modal chooser is never opened from inside the tick: it is an event of its own, after
    // the tick has returned (dropped if the page goes first).
    if (chooserPosted_ || !page_->fileErrorChooserDue()) return;
    chooserPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            chooserPosted_ = false;
            page_->openFileErrorChooser(isShown());
            form_->showControlStates();
        },
        Qt::QueuedConnection);
}

void DiskPageWidget::loadSettings() {
    page_->loadSettings();
    page_->updateData(false);
    form_->showControlStates();
}

bool DiskPageWidget::browseForFolder(std::string& folder) {
    return qv::browseForFolder(files_, this, folder);
}

std::optional<std::vector<std::string>> DiskPageWidget::choosePlaybackFiles(const std::string& folder,
                                                                          const std::string& name) {
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::Open;
    request.title = "Select Any Quorvane Data File";
    request.initialFolder = platform::toNativePath(folder.empty() ? "." : folder);
    request.initialName = name;
    request.defaultExtension = "okd";
    request.filters = {{"Quorvane Data File", "*.okd"}};
    request.mustExist = true;
    request.multiple = true;
    // Files chosen after the program's exit ended the chooser are not taken: the page goes on
    // as after a Cancel, and the exit takes it down once the handler has returned.
    platform::ModalLoops::Scope guard;
    std::optional<std::vector<std::string>> chosen = files_.chooseFiles(this, request);
    if (guard.ended()) return std::nullopt;
    return chosen;
}

}  // namespace qv
