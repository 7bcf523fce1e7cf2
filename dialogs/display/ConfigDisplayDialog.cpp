/*
 * Builds the window for one display configuration dialog from its table row and ties its controls
 * to the form model that holds the values. Which rows, radio buttons and group boxes appear
 * depends on the row's flags, its speed limit and its control ids. Each value control is bound to
 * the address of a model member, and its lambda passes the user's input to the matching model
 * handler. The display document arrives later than the window: setOwner asks a callback for it and
 * has the model load again. Subsample lists are noted while building and get their items in
 * fillLists.
 */
#include "dialogs/display/ConfigDisplayDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <limits>

#include "ui/StepArrows.h"
#include "ui/ValueBox.h"

namespace qv {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The model keeps a reference to the spec, so the table row must outlive the dialog. No document
// is set here, so the controls that write it do nothing until setOwner finds one.
ConfigDisplayDialog::ConfigDisplayDialog(const DisplayDialogSpec& spec,
                                         DisplayDialogServices services,
                                         std::function<CSubBottomData*()> document, QWidget* parent)
    : ui::ModelessConfigDialog(parent),
      model_(spec, std::move(services)),
      document_(std::move(document)),
      toolTips_(displayDialogToolTips(spec)) {
    setObjectName(qs(spec.className));
    setWindowTitle(qs(kDisplayDialogCaption));
    // The controls must exist before updateData can put the model's values into them.
    build();
    // The window opens showing the values in force, as its first refresh would.
    updateData(false);
    setPushPending();
}

// Without a callback, or when it returns null, the model is left untouched. Otherwise setDocument
// loads the members again, and only then are they pushed to the controls; the other order would
// show the values from before the document was set.
void ConfigDisplayDialog::setOwner(ui::ChildWindowOwner* owner) {
    ui::ModelessConfigDialog::setOwner(owner);
    if (CSubBottomData* document = document_ ? document_() : nullptr) {
        model_.setDocument(document);
        updateData(false);
        setPushPending();
    }
}

void ConfigDisplayDialog::loadControls() {
    model_.loadControls();
    setPushPending();
}

std::optional<std::string> ConfigDisplayDialog::controlToolTip(int id) const {
    return toolTipFor(toolTips_, id);
}

// Each list is cleared first, so a repeated call does not double its items. The code is stored as
// item data, so the selection is found by code and does not depend on the order of the items.
void ConfigDisplayDialog::fillLists() {
    for (auto [group, list] : lists_) {
        list->clear();
        for (const SubsampleItem& item : subsampleItems()) list->addItem(qs(item.text), item.code);
        const std::optional<int> code = model_.subsampleCode(group);
        // A combo box selects its first item when it is filled from empty. Setting -1 removes that
        // selection when there is no valid code, so the list does not show a method the document
        // does not hold.
        list->setCurrentIndex(code ? list->findData(*code) : -1);
    }
}

void ConfigDisplayDialog::build() {
    namespace c = displayctl;
    const DisplayDialogSpec& spec = model_.spec();
    // The handlers below capture this reference, which stands for the member model_ and not for a
    // local, so they stay valid after build returns.
    ConfigDisplay& m = model_;
    auto* layout = new QVBoxLayout(this);
    auto* general = new QGridLayout;
    layout->addLayout(general);
    int row = 0;
    // A null arrows or check argument leaves its column empty. The row number advances only when a
    // row is added, so settings the class lacks leave no gap in the grid.
    auto addRow = [&](const QString& label, QWidget* box, QWidget* arrows, QWidget* check) {
        general->addWidget(new QLabel(label, this), row, 0);
        general->addWidget(box, row, 1);
        if (arrows) general->addWidget(arrows, row, 2);
        if (check) general->addWidget(check, row, 3);
        ++row;
    };
    constexpr int64_t kAnyInteger = std::numeric_limits<int64_t>::max();

    if (spec.soundSpeed) {
        // In feet the limits are whole numbers inside the stored range: about 4593.2 is raised to
        // 4594 and about 5577.4 is cut to 5577.
        const bool feet = spec.iceProfiling;
        ui::ValueBox* box =
            addRealBox(c::kSoundSpeedBox, &m.soundSpeedText,
                       feet ? ConfigDisplay::kMinSoundSpeedFeet : ConfigDisplay::kMinSoundSpeed,
                       feet ? ConfigDisplay::kMaxSoundSpeedFeet : ConfigDisplay::kMaxSoundSpeed,
                       [&m](std::optional<double> v) { m.commitSoundSpeed(v); });
        box->setDigitsOnly(true);
        ui::StepArrows* arrows =
            addStepArrows(c::kSoundSpeedSpin, [&m](int d) { m.stepSoundSpeed(d); });
        const char* label = spec.kind == DisplayDialog::SB ? "Water Sound Speed (M/sec):"
                            : feet                         ? "Sound Speed (ft/sec):"
                                                           : "Sound Speed (M/sec):";
        addRow(QString::fromLatin1(label), box, arrows, nullptr);
    }
    if (spec.mark) {
        // Any number is read: one outside the mark range is stored as 0.
        ui::ValueBox* box = addIntegerBox(
            spec.kind == DisplayDialog::SB ? c::kMarkBoxSB : c::kMarkBox, &m.markText, -kAnyInteger,
            kAnyInteger, [&m](std::optional<int64_t> v) { m.commitMark(v); });
        box->setDigitsOnly(true);
        addRow(QStringLiteral("Mark:"), box, nullptr, nullptr);
    }
    if (spec.manualAltitude) {
        ui::ValueBox* box =
            addRealBox(c::kAltitudeBox, &m.altitudeText, 0, ConfigDisplay::kMaxAltitude,
                       [&m](std::optional<double> v) { m.commitAltitude(v); });
        ui::StepArrows* arrows =
            addStepArrows(c::kAltitudeSpin, [&m](int d) { m.stepAltitude(d); });
        QCheckBox* check =
            addCheckBox(c::kAltitudeOverride, QStringLiteral("Override"), &m.altitudeOverride,
                        [&m](int on) { m.setAltitudeOverride(on); });
        addRow(QStringLiteral("Manual Altitude (M)"), box, arrows, check);
    }
    if (spec.iceProfiling) {
        ui::ValueBox* box = addRealBox(c::kDepthBox, &m.depthText, 0, ConfigDisplay::kMaxDepthFeet,
                                       [&m](std::optional<double> v) { m.commitDepth(v); });
        ui::StepArrows* arrows = addStepArrows(c::kDepthSpin, [&m](int d) { m.stepDepth(d); });
        QCheckBox* check = addCheckBox(c::kDepthOverride, QStringLiteral("Override"),
                                       &m.depthOverride, [&m](int on) { m.setDepthOverride(on); });
        addRow(QStringLiteral("Manual Depth (feet)"), box, arrows, check);
    }
    // The one number decides both whether the row exists and the upper limit of its box; zero
    // means no manual speed.
    if (spec.speedMax > 0) {
        ui::ValueBox* box = addRealBox(c::kSpeedBox, &m.speedText, 0, spec.speedMax,
                                       [&m](std::optional<double> v) { m.commitSpeed(v); });
        ui::StepArrows* arrows = addStepArrows(c::kSpeedSpin, [&m](int d) { m.stepSpeed(d); });
        QCheckBox* check = addCheckBox(c::kSpeedOverride, QStringLiteral("Override"),
                                       &m.speedOverride, [&m](int on) { m.setSpeedOverride(on); });
        addRow(QStringLiteral("Manual Speed (Kn)"), box, arrows, check);
    }
    if (spec.status != StatusChoice::None) {
        auto* group = new QGroupBox(spec.status == StatusChoice::DepthSource
                                        ? QStringLiteral("Depth Source")
                                        : QStringLiteral("Status Display"),
                                    this);
        auto* radios = new QHBoxLayout(group);
        const int pressureId =
            spec.kind == DisplayDialog::SB ? c::kPressureRadioSB : c::kPressureRadio;
        // The position in this array is the status choice index that the radio buttons share: 0
        // Pressure, 1 Depth, 2 None. Reordering the entries would change what a click stores. The
        // initial choice of -1 matches no button.
        const std::pair<int, const char*> buttons[] = {
            {pressureId, "Pressure"}, {c::kDepthRadio, "Depth"}, {c::kNoneRadio, "None"}};
        for (int position = 0; position < 3; ++position) {
            auto [id, text] = buttons[position];
            radios->addWidget(addRadioButton(id, QString::fromLatin1(text), &m.statusChoice,
                                             position,
                                             [&m](int choice) { m.setStatusChoice(choice); }));
        }
        layout->addWidget(group);
    }
    for (size_t i = 0; i < spec.groups.size(); ++i) {
        const DisplayGroupSpec& g = spec.groups[i];
        auto* group = new QGroupBox(qs(g.caption), this);
        auto* controls = new QVBoxLayout(group);
        // The check boxes keep pointers into this element, so the model's groups must already have
        // an entry for each group of the spec and must not be resized while the window exists.
        ConfigDisplay::GroupState& state = m.groups[i];
        // A control id of zero means the group lacks that control; the same test guards the other
        // controls below. The index is captured by value because the handlers run after the loop
        // has ended.
        if (g.slantRange)
            controls->addWidget(
                addCheckBox(g.slantRange, QStringLiteral("Slant Range Correction On"),
                            &state.slantRange, [&m, i](int on) { m.setSlantRange(i, on); }));
        if (g.speedCorrect)
            controls->addWidget(addCheckBox(g.speedCorrect, QStringLiteral("Speed Correction On"),
                                            &state.speedCorrect,
                                            [&m, i](int on) { m.setSpeedCorrection(i, on); }));
        if (g.autoNormalize)
            controls->addWidget(addCheckBox(g.autoNormalize, QStringLiteral("Auto Normalize On"),
                                            &state.autoNormalize,
                                            [&m, i](int on) { m.setAutoNormalize(i, on); }));
        if (g.autoTvg)
            controls->addWidget(addCheckBox(g.autoTvg, QStringLiteral("Auto TVG On"),
                                            &state.autoTvg,
                                            [&m, i](int on) { m.setAutoTvg(i, on); }));
        if (g.subsample) {
            controls->addWidget(new QLabel(QStringLiteral("Subsample Method"), group));
            QComboBox* list =
                addList(g.subsample, [&m, i](int code) { m.selectSubsample(i, code); });
            controls->addWidget(list);
            // The group index is kept with the list so that fillLists can ask the model for that
            // group's code.
            lists_.emplace_back(i, list);
        }
        layout->addWidget(group);
    }
    layout->addWidget(addDoneButton(spec.okButton ? QStringLiteral("OK") : QStringLiteral("Done")),
                      0, Qt::AlignRight);
}

}  // namespace qv
