/*
 * Builds the three settings dialogs and stores their values on OK. For the first two, a table ties
 * each control's id and label to a member of MainSettings, and the same table drives both filling
 * and storing, so a new setting of an existing kind needs only a new row. The dialogs hold a
 * reference to the caller's settings, which must outlive them. Cancelling or closing runs no
 * storing code, so the settings stay as they were.
 */
#include "targets/ui/SetupDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "common/text/OperatorNumber.h"
#include "platform/MessageBoxService.h"
#include "ui/FormModel.h"

namespace qv::glimmark {

namespace {

constexpr const char* kPromptCaption = "Quorvane Glimmark";

// The ids become object names, like those of the other controls. The accepted signal is tied to
// QDialog::accept, which is virtual, so a dialog's own override runs. The dialog owns the returned
// box.
QDialogButtonBox* okCancel(QDialog* dialog, bool withCancel = true) {
    auto* buttons = new QDialogButtonBox(withCancel ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel
                                                    : QDialogButtonBox::Ok,
                                         dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
    if (withCancel) buttons->button(QDialogButtonBox::Cancel)->setObjectName("2");
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// The number an operator typed, decimal; none when the text starts with no number. A number
// beyond the setting's range takes the nearest end of it.
std::optional<int32_t> typedNumber(const QString& text) {
    const auto v = readOperatorInteger(text.toStdString());
    if (!v) return std::nullopt;
    // Clamped in 64 bits before the cast, which would otherwise change the value: 3000000000
    // becomes 2147483647.
    return static_cast<int32_t>(std::clamp<int64_t>(*v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Target Settings, top to bottom.
struct SetupRow {
    int id;
    const char* label;
    // Exactly one of the two member pointers is set in each row; the other is null, and the code
    // tests them to tell a number from a text. A row with neither or both would break the
    // constructor or accept().
    int32_t MainSettings::*number;
    std::string MainSettings::*text;
};
// The order here is the order on the form and the order of checking. The ids are the keys of
// edits_ and notes_, so they must be unique.
constexpr SetupRow kSetupRows[] = {
    {1032, "Sequence Number:", &MainSettings::sequenceNumber, nullptr},
    {1027, "Next Target Number:", &MainSettings::nextTarget, nullptr},
    {1026, "Target Number Increment:", &MainSettings::nextTargetOffset, nullptr},
    {1029, "Target Log File Name:", nullptr, &MainSettings::targetLogName},
    {1030, "Target Folder Path:", nullptr, &MainSettings::targetPath},
    {1028, "Next Candidate Number:", &MainSettings::nextCandidate, nullptr},
    {1031, "Candidate Folder Path:", nullptr, &MainSettings::candidatePath},
};

// One check box and the integer setting it stands for, where 1 means checked.
struct LogBoxRow {
    int id;
    const char* text;
    int32_t MainSettings::*key;
};
// The boxes fill the grid row by row in this order, three to a row, so the 24 entries make eight
// rows. Each id is a key of boxes_ and may appear only once.
constexpr LogBoxRow kLogBoxes[] = {
    {1099, "ASCII Logging", &MainSettings::asciiLog},
    {1106, "Excel Logging", &MainSettings::excelLog},
    {1092, "Column Headers", &MainSettings::logHeaders},
    {1100, "Higher Resolution Time", &MainSettings::hiResDateTime},
    {1101, "Channel", &MainSettings::channelOutput},
    {1093, "Length", &MainSettings::logLength},
    {1094, "Width", &MainSettings::logWidth},
    {1095, "Area", &MainSettings::logArea},
    {1096, "Height", &MainSettings::logHeight},
    {1079, "Altitude", &MainSettings::logAltitude},
    {1081, "Sonar Position", &MainSettings::logSonarPosition},
    {1082, "Heading", &MainSettings::logHeading},
    {1084, "Pitch", &MainSettings::logPitch},
    {1085, "Roll", &MainSettings::logRoll},
    {1080, "Ground Range", &MainSettings::logGroundRange},
    {1083, "Slant Range", &MainSettings::logSlantRange},
    {1097, "Shadow Range", &MainSettings::logShadowRange},
    {1086, "Sound Speed", &MainSettings::logWaterSpeed},
    {1090, "Sensor Speed", &MainSettings::logSpeed},
    {1098, "Shadow Length", &MainSettings::logShadowLength},
    {1091, "Navigation Offsets", &MainSettings::logNavigationOffsets},
    {1089, "Remarks", &MainSettings::logRemarks},
    {1087, "Ping Number", &MainSettings::logPingNumber},
    {1088, "File Name", &MainSettings::logFilename},
};

}  // namespace

// ---------------------------------------------------------------------------------------

CSetupDialog::CSetupDialog(MainSettings& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
    setWindowTitle("Configure Quorvane Glimmark");
    setObjectName(QString::number(kDialogId));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    for (const SetupRow& r : kSetupRows) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::number(r.id));
        // The number pointer is tested first, because reading the setting through a null text
        // pointer would be undefined.
        e->setText(r.number ? QString::number(settings_.*r.number) : QString::fromStdString(settings_.*r.text));
        if (r.text) e->setMinimumWidth(320);
        edits_[r.id] = e;
        form->addRow(r.label, e);
        if (!r.number) continue;
        // Under a number box, the word on an entry it refused (a row out of sight until then).
        auto* note = new QLabel(this);
        note->setObjectName(QStringLiteral("note%1").arg(r.id));
        note->setWordWrap(true);
        form->addRow(QString(), note);
        // A row can be hidden only once it is in the form, hence after addRow. Hidden, it takes no
        // space.
        form->setRowVisible(note, false);
        notes_[r.id] = note;
    }
    // Kept because accept() has to show and hide the note rows later.
    form_ = form;
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

// Gives null for an id that is not in the table, rather than adding an entry as operator[] would.
QLineEdit* CSetupDialog::edit(int id) const {
    auto it = edits_.find(id);
    return it == edits_.end() ? nullptr : it->second;
}

// Works in three passes over the table: texts are checked, then numbers, and only then is anything
// stored. A refusal in either check returns before the last pass, so the settings are never half
// updated.
void CSetupDialog::accept() {
    // A name or path is stored as UTF-8 of at most 511 bytes: 250 characters outside ASCII can
    // take more. Such a text is refused as an over-long one is, rather than cut into another
    // name (or inside a character).
    for (const SetupRow& r : kSetupRows) {
        if (!r.text) continue;
        const QString text = edits_[r.id]->text();
        const size_t bytes = static_cast<size_t>(text.toUtf8().size());
        std::string refusal;
        // QString counts UTF-16 units, so a character outside the basic plane counts as two. 250
        // letters of two bytes each take 500 bytes and pass; 250 of three bytes take 750 and are
        // refused by the second test.
        if (text.size() > kMaxTextChars)
            refusal = "Enter no more than " + std::to_string(kMaxTextChars) + " characters.";
        else if (bytes > MainSettings::kMaxPathChars)
            refusal = "Enter a shorter text: this one takes " + std::to_string(bytes) + " bytes, and no more than " +
                      std::to_string(MainSettings::kMaxPathChars) + " can be stored.";
        if (refusal.empty()) continue;
        // Returning at the first bad text means one prompt per press of OK, with the cursor
        // already in the box to correct.
        platform::MessageBoxService::instance().show(kPromptCaption, refusal, platform::BoxButtons::Ok,
                                                     platform::BoxIcon::Warning);
        edits_[r.id]->setFocus();
        edits_[r.id]->selectAll();
        return;
    }
    // A number box holding no number is refused with a word beside it, and the dialog stays
    // open: closed, it would leave the operator believing the value was taken.
    bool refused = false;
    // This pass doesn't stop at the first bad box: each one gets its note, and a box that has
    // since been corrected loses it. Focus and selection go to the first bad box only.
    for (const SetupRow& r : kSetupRows) {
        if (!r.number) continue;
        QLineEdit* box = edits_[r.id];
        const bool number = typedNumber(box->text()).has_value();
        QLabel* note = notes_[r.id];
        note->setText(number ? QString() : QString::fromUtf8(ui::FormModel::kNotANumber));
        // The whole row is toggled, not just the label, so the form closes the gap.
        form_->setRowVisible(note, !number);
        // The box shows the value that stays in force, as the word under it says.
        if (!number) box->setText(QString::number(settings_.*r.number));
        if (!number && !refused) {
            box->setFocus();
            box->selectAll();
        }
        refused = refused || !number;
    }
    // The refused boxes now hold the stored values, so pressing OK again without typing keeps
    // those values and closes the dialog.
    if (refused) return;
    for (const SetupRow& r : kSetupRows) {
        const QString text = edits_[r.id]->text();
        if (r.number) {
            // The pass above made sure that each number box parses, so the test only unwraps the
            // value, already clamped to 32 bits.
            if (auto v = typedNumber(text)) settings_.*r.number = *v;
        } else {
            settings_.*r.text = text.toStdString();
        }
    }
    // The base version is named explicitly, since a plain accept() would call this method again.
    // It closes the dialog with the Accepted result, so it comes after storing.
    QDialog::accept();
}

// ---------------------------------------------------------------------------------------

ASCIILoggingConfiguration::ASCIILoggingConfiguration(MainSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    // The caption as the operators know it.
    setWindowTitle("Log File Confguration");
    setObjectName(QString::number(kDialogId));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    constexpr int kColumns = 3;
    int i = 0;
    for (const LogBoxRow& r : kLogBoxes) {
        auto* b = new QCheckBox(r.text, this);
        b->setObjectName(QString::number(r.id));
        // Only the value 1 shows as checked. Any other value shows unchecked and is written back
        // as 0 on OK.
        b->setChecked(settings_.*r.key == 1);
        boxes_[r.id] = b;
        // Box 7, counted from 0, lands in row 7 / 3 = 2 and column 7 % 3 = 1.
        grid->addWidget(b, i / kColumns, i % kColumns);
        ++i;
    }
    layout->addLayout(grid);
    layout->addWidget(okCancel(this));
}

QCheckBox* ASCIILoggingConfiguration::box(int id) const {
    auto it = boxes_.find(id);
    return it == boxes_.end() ? nullptr : it->second;
}

void ASCIILoggingConfiguration::accept() {
    // Each key in the table is written, whether or not its box was touched.
    for (const LogBoxRow& r : kLogBoxes) settings_.*r.key = boxes_[r.id]->isChecked() ? 1 : 0;
    QDialog::accept();
}

// ---------------------------------------------------------------------------------------

NavigationOverrides::NavigationOverrides(MainSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setWindowTitle("Navigation Overrides");
    setObjectName(QString::number(kDialogId));
    auto* layout = new QVBoxLayout(this);
    box_ = new QCheckBox("Use Course as Heading", this);
    box_->setObjectName(QString::number(kCourseAsHeading));
    // A heading source other than 1 shows as unchecked, and OK then stores 0 in its place.
    box_->setChecked(settings_.headingSource == 1);
    layout->addWidget(box_);
    // This dialog has no Cancel button; Escape or the window's close button still leaves it
    // through reject(), without storing.
    layout->addWidget(okCancel(this, false));
}

void NavigationOverrides::accept() {
    settings_.headingSource = box_->isChecked() ? 1 : 0;
    QDialog::accept();
}

}  // namespace qv::glimmark
