/*
 * Shows the navigation file settings and passes the user's edits to the recorder. Each edit goes
 * through changePending() and applySettings(), then reload() redraws the page from a fresh
 * snapshot. That snapshot, kept in shown_, lets refreshStatus() redraw only when something
 * differs. The checkbox follows the switch in the display store's channel 0, while the name and
 * folder come from the recorder's pending settings.
 */
#include "recording/navfile/PropPageNavFileControl.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "display/store/DisplayStore.h"
#include "platform/NativePath.h"
#include "recording/navfile/NavFileRecorder.h"

namespace qv {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// An empty folder counts as missing without asking the file system.
bool folderExists(const std::string& folder) {
    std::error_code error;
    return !folder.empty() && std::filesystem::is_directory(platform::toNativePath(folder), error);
}

}  // namespace

// A status of zero or more shows the file name, which is blank while the slot has none. A failed
// open and a lack of free names share the last, general text.
std::string navFileStatusText(int32_t status, const std::string& fileName) {
    if (status >= 0) return fileName;
    if (status == NavFileRecorder::kInvalidFolder) return "Error: Invalid Folder";
    if (status == NavFileRecorder::kWriteFailed) return "Error: Write Error";
    return "Error: Nav File Error";
}

std::string PropPageNavFileControl::toolTip(int id) {
    switch (id) {
        case RecordNavFile: return "Record Nav File when checked";
        case FileName: return "File name for nav files";
        case ChooseFolder: return "Select Folder dialog for nav files";
        default: return "missing toolTip: " + std::to_string(id);
    }
}

// The recorder and the store are held by reference and must outlive the page. The child widgets
// belong to it through their Qt parent.
PropPageNavFileControl::PropPageNavFileControl(const ControlPageArgs& args, NavFileRecorder& recorder,
                                               DisplayStore& store, FolderChooser chooseFolder, QWidget* parent)
    : QWidget(parent),
      ControlPage(args),
      recorder_(recorder),
      store_(store),
      chooseFolder_(std::move(chooseFolder)),
      record_(new QCheckBox("Record Nav File", this)),
      name_(new QLineEdit(this)),
      folderButton_(new QPushButton("...", this)),
      status_(new QLabel(this)) {
    setObjectName("PropPageNavFileControl");
    auto* grid = new QGridLayout(this);
    grid->addWidget(record_, 0, 0, 1, 3);
    grid->addWidget(new QLabel("Nav File Name:", this), 1, 0);
    grid->addWidget(name_, 1, 1);
    grid->addWidget(folderButton_, 1, 2);
    grid->addWidget(status_, 2, 0, 1, 3);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);
    name_->setMaxLength(kFileNameChars);
    folderButton_->setFixedWidth(32);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (auto [widget, id] : {std::pair<QWidget*, int>{record_, RecordNavFile}, {name_, FileName},
                              {folderButton_, ChooseFolder}, {status_, Status}}) {
        widget->setObjectName(QString::number(id));
        widget->setProperty("controlId", id);
        // The status label has no text in toolTip() and would show the "missing" message.
        if (id != Status) widget->setToolTip(qs(toolTip(id)));
    }

    // clicked comes only from the user, not from setChecked(), so reload() can set the box without
    // starting another change.
    connect(record_, &QCheckBox::clicked, this, [this](bool checked) { onRecordClicked(checked); });
    connect(folderButton_, &QPushButton::clicked, this, [this] { onChooseFolder(); });
    connect(name_, &QLineEdit::editingFinished, this, [this] { onNameCommitted(); });
    // A name that reaches the maximum length is committed at once, without waiting for Enter or
    // loss of focus. The editingFinished that follows then finds the same name and does nothing.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.size() >= name_->maxLength()) onNameCommitted();
    });

    // The page exists: the recorder writes, with one file per sub-bottom channel.
    const int files = args.navFileCount;
    // The writer takes up applied settings only once pagePresent is set, so this must come before
    // applySettings().
    recorder_.changePending([files](NavFileSettings& s) {
        s.pagePresent = true;
        s.fileCount = files;
    });
    recorder_.applySettings();
    reload();
}

QWidget* PropPageNavFileControl::control(int id) const {
    switch (id) {
        case RecordNavFile: return record_;
        case FileName: return name_;
        case ChooseFolder: return folderButton_;
        case Status: return status_;
        default: return nullptr;
    }
}

// Mixes two stages: the name and folder are those last requested, while the file names and
// statuses are what the writer has published so far. They can lag behind an edit until the
// writer's next pass, which a later refreshStatus() picks up.
PropPageNavFileControl::Shown PropPageNavFileControl::current() const {
    const NavFileSettings pending = recorder_.pendingSettings();
    Shown s;
    s.record = store_.getChannel(0).navFileEnable != 0;
    s.name = pending.fileName;
    s.folder = pending.folder;
    for (int i = 0; i < 2; ++i) {
        s.fileNames[i] = recorder_.getFileName(i);
        s.statuses[i] = recorder_.getStatus(i);
    }
    return s;
}

void PropPageNavFileControl::reload() {
    shown_ = current();
    record_->setChecked(shown_.record);
    // While the field has focus, a differing text is left alone, so a refresh does not wipe out a
    // half-typed name.
    if (!name_->hasFocus() || name_->text() == qs(shown_.name)) name_->setText(qs(shown_.name));
    status_->setText(qs(navFileStatusText(shown_.statuses[0], shown_.fileNames[0]) + "\n" +
                        navFileStatusText(shown_.statuses[1], shown_.fileNames[1])));
    update();
}

bool PropPageNavFileControl::refreshStatus() {
    if (current() == shown_) return false;
    reload();
    return true;
}

void PropPageNavFileControl::onRecordClicked(bool checked) {
    std::string folder = recorder_.pendingSettings().folder;
    // Only switching on needs a folder; switching off goes straight through. A cancelled dialog,
    // an empty choice or no chooser at all turns the request into "off", which is still stored and
    // applied below.
    if (checked && !folderExists(folder)) {
        status_->setText("Error: Invalid Folder");
        const std::optional<std::string> chosen = chooseFolder_ ? chooseFolder_(folder) : std::nullopt;
        if (chosen && !chosen->empty()) {
            folder = *chosen;
        } else {
            checked = false;
            record_->setChecked(false);
        }
    }
    recorder_.changePending([&](NavFileSettings& s) {
        s.folder = folder;
        s.record = checked ? 1 : 0;
    });
    recorder_.applySettings();
    // Must come before reload(), which reads the switch back from the store and would otherwise
    // put the checkbox back to its old state.
    setChannelSwitches(checked);
    reload();
}

void PropPageNavFileControl::onChooseFolder() {
    const std::string folder = recorder_.pendingSettings().folder;
    const std::optional<std::string> chosen = chooseFolder_ ? chooseFolder_(folder) : std::nullopt;
    // Choosing the same folder again stops here, because applySettings() would make the writer
    // look for new file names.
    if (!chosen || chosen->empty() || *chosen == folder) return;
    recorder_.changePending([&](NavFileSettings& s) { s.folder = *chosen; });
    recorder_.applySettings();
    reload();
}

void PropPageNavFileControl::onNameCommitted() {
    const std::string name = name_->text().toStdString();
    // An unchanged name is ignored for the same reason: merely leaving the field must not begin
    // another file.
    if (name == recorder_.pendingSettings().fileName) return;
    recorder_.changePending([&](NavFileSettings& s) { s.fileName = name; });
    recorder_.applySettings();
    reload();
}

// Both channels get the same value, so current() needs to read only channel 0.
void PropPageNavFileControl::setChannelSwitches(bool on) {
    for (int channel : {0, 1}) {
        LockedChannel c = store_.lockChannel(channel);
        c->navFileEnable = on ? 1 : 0;
        c.markChanged();
    }
}

}  // namespace qv
