#include "pages/DiskPageWidget.h"

#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "pages/BrowseForFolder.h"
#include "pages/PictureButton.h"
#include "platform/NativePath.h"

namespace qv {
namespace {

using D = proppagePlayback;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

DiskPageWidget::DiskPageWidget(std::unique_ptr<proppagePlayback> page, ui::FileChooser* files, QWidget* parent)
    : QWidget(parent), ControlPage(page->args()), page_(std::move(page)), files_(files ? *files : ownChooser_) {
    setObjectName(QString::fromUtf8(page_->className().data(), static_cast<qsizetype>(page_->className().size())));
    auto* rows = new QVBoxLayout(this);
    auto row = [&](std::initializer_list<int> ids, int stretchAfter) {
        auto* cells = new QHBoxLayout;
        for (int id : ids) cells->addWidget(makeControl(id), id == stretchAfter ? 1 : 0);
        if (stretchAfter == 0) cells->addStretch(1);
        return cells;
    };
    auto* playback = new QGroupBox(QStringLiteral("Playback"), this);
    auto* playbackRows = new QVBoxLayout(playback);
    playbackRows->addLayout(row({D::PlaybackFileLabel, D::PlaybackFile, D::PlaybackBrowse}, D::PlaybackFile));
    playbackRows->addLayout(row({D::Play, D::Pause, D::Stop, D::Rewind, D::FastForward, D::StatusText, D::SpeedText}, 0));
    playbackRows->addLayout(row({D::PlaybackFileText}, 0));
    auto* record = new QGroupBox(QStringLiteral("Record"), this);
    auto* recordRows = new QVBoxLayout(record);
    recordRows->addLayout(row({D::RecordFile, D::RecordBrowse}, D::RecordFile));
    recordRows->addLayout(row({D::Record, D::StopRecord, D::NewFile, D::RecorderText}, 0));
    recordRows->addLayout(row({D::RecordFileText}, 0));
    rows->addWidget(playback);
    rows->addWidget(record);
    rows->addStretch(1);

    page_->attach(this);
    page_->setChoosers(this);
    page_->initDialog();
}

DiskPageWidget::~DiskPageWidget() {
    page_->setChoosers(nullptr);
    page_->attach(nullptr);
    // The controls go while the page they report to still exists.
    const QObjectList children = this->children();
    for (QObject* child : children) delete child;
    controls_.clear();
}

QWidget* DiskPageWidget::control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

QWidget* DiskPageWidget::makeControl(int id) {
    const ui::FormControl* c = page_->find(id);
    QWidget* w = nullptr;
    switch (c->kind) {
        case ui::ControlKind::Edit: {
            auto* edit = new QLineEdit(this);
            if (c->maxChars > 0) edit->setMaxLength(c->maxChars);
            connect(edit, &QLineEdit::editingFinished, this, [this, id] { page_->commitText(id); });
            connect(edit, &QLineEdit::textEdited, this, [this, id] { page_->editText(id); });
            w = edit;
            break;
        }
        case ui::ControlKind::Button: {
            QAbstractButton* button = nullptr;
            if (id == D::PlaybackBrowse || id == D::RecordBrowse) button = new QPushButton(qs(c->text), this);
            else button = new PictureButton(c->text, this);
            connect(button, &QAbstractButton::clicked, this, [this, id] { page_->click(id); });
            w = button;
            break;
        }
        case ui::ControlKind::Text: {
            auto* text = new QLabel(this);
            text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            w = text;
            break;
        }
        default:
            w = new QLabel(qs(c->text), this);
            break;
    }
    w->setProperty("controlId", id);
    w->setObjectName(QString::number(id));
    if (c->kind == ui::ControlKind::Edit || c->kind == ui::ControlKind::Button) {
        if (const std::optional<std::string> tip = page_->toolTip(id)) w->setToolTip(qs(*tip));
    }
    controls_[id] = w;
    return w;
}

void DiskPageWidget::refresh() {
    page_->refresh();
}

void DiskPageWidget::refreshWhileHidden() {
    page_->refreshWhileHidden();
}

void DiskPageWidget::loadSettings() {
    page_->loadSettings();
    writeControls();
}

void DiskPageWidget::readControls() {
    for (const auto& [id, w] : controls_) {
        if (auto* edit = qobject_cast<QLineEdit*>(w)) page_->enterText(id, edit->text().toStdString());
    }
}

void DiskPageWidget::writeControls() {
    for (const auto& [id, w] : controls_) {
        const ui::FormControl* c = page_->find(id);
        if (!c) continue;
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->text() != qs(c->text)) {
            edit->setText(qs(c->text));
        } else if (auto* label = qobject_cast<QLabel*>(w); label && label->text() != qs(c->text)) {
            label->setText(qs(c->text));
        }
        if (w->isEnabled() != c->enabled) w->setEnabled(c->enabled);
        if (!w->isHidden() != c->visible) w->setVisible(c->visible);
    }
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
    return files_.chooseFiles(this, request);
}

}  // namespace qv
