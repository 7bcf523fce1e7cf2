/*
 * Builds each dialog's widgets once, in its constructor, and afterwards changes label texts and
 * one colour. The text dialogs lay out their rows from the tables of MonitorTexts and register the
 * value labels by control id; a refresh reads the shared state, has it formatted into a map from
 * id to text, and showTexts hands the map to the labels. The sound speed dialog runs the other
 * way: typed values, arrow steps and the check box write to SituationState, and the box then shows
 * what the state holds.
 */
#include "engine/window/MonitorDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "ui/StepArrows.h"
#include "ui/ValueBox.h"

namespace qv::engine {

// --- TextMonitorDialog ---

QLabel* TextMonitorDialog::addValue(QGridLayout* grid, int row, int column, int control) {
    // Adding the label to the grid moves it under the widget that owns the grid, so in the
    // connection dialog it ends up in the group box. Qt's parent owns it; values_ only points to
    // it.
    auto* value = new QLabel(this);
    value->setObjectName(QString::number(control));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for ten digits keeps the columns steady while numbers grow; a longer text, such as a
    // 14-digit byte count, can still widen its column.
    value->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
    grid->addWidget(value, row, column);
    // Ids must be unique within a dialog: a second label with the same id would replace the first
    // here, and the first would stay blank. Two dialogs may share an id, as 1037 does, because
    // each has its own map.
    values_[control] = value;
    return value;
}

void TextMonitorDialog::showTexts(const MonitorTexts& texts) {
    // Every text is formatted first; the labels then change together.
    for (const auto& [control, text] : texts) {
        const auto it = values_.find(control);
        // A text whose id has no label is skipped, and a label whose id has no text keeps its old
        // one.
        if (it != values_.end()) it->second->setText(QString::fromStdString(text));
    }
}

QLabel* TextMonitorDialog::valueLabel(int control) const {
    const auto it = values_.find(control);
    return it == values_.end() ? nullptr : it->second;
}

QString TextMonitorDialog::valueText(int control) const {
    const QLabel* label = valueLabel(control);
    return label ? label->text() : QString();
}

// --- ConnectionDisplayDialog ---

ConnectionDisplayDialog::ConnectionDisplayDialog(const SocketStates& sockets, QWidget* parent)
    : TextMonitorDialog("Quorvane Connection Status", parent), sockets_(sockets) {
    auto* layout = new QHBoxLayout(this);
    const auto labels = connectionLabels();
    for (const ConnectionGroup& g : connectionGroups()) {
        auto* box = new QGroupBox(g.caption, this);
        auto* grid = new QGridLayout(box);
        // The index pairs caption i with control i, so both tables must list the counters in the
        // same order.
        for (size_t i = 0; i < labels.size(); ++i) {
            grid->addWidget(new QLabel(labels[i], box), static_cast<int>(i), 0);
            addValue(grid, static_cast<int>(i), 1, g.controls[i]);
        }
        if (g.link == EngineLinkKind::DataOutput) {
            // The queue row goes below the eight common rows, at row 8, in the output group alone.
            const int row = static_cast<int>(labels.size());
            grid->addWidget(new QLabel("Queue:", box), row, 0);
            addValue(grid, row, 1, kOutputQueueControl);
        }
        layout->addWidget(box);
    }
    adjustSize();
    refresh();
}

void ConnectionDisplayDialog::refresh() { showTexts(connectionTexts(connectionSnapshot(sockets_))); }

// --- ProcessingParametersDisplay ---

ProcessingParametersDisplay::ProcessingParametersDisplay(const EngineRecords& records, QWidget* parent)
    : TextMonitorDialog("Processing Parameters", parent), records_(records) {
    auto* grid = new QGridLayout(this);
    int row = 0;
    for (const MonitorField& f : parameterFields()) {
        grid->addWidget(new QLabel(f.label, this), row, 0);
        addValue(grid, row, 1, f.control);
        ++row;
    }
    adjustSize();
    refresh();
}

void ProcessingParametersDisplay::refresh() {
    // The block is fetched once per refresh, and all rows are formatted from that one result.
    showTexts(parameterTexts(records_.currentBlock.get(), records_.calibrationsReceived.load()));
}

// --- ProcessingStatisticsDisplay ---

ProcessingStatisticsDisplay::ProcessingStatisticsDisplay(const EngineRecords& records, QWidget* parent)
    : TextMonitorDialog("Bathymetric Processing Details", parent), records_(records) {
    auto* grid = new QGridLayout(this);
    int row = 0;
    const auto fields = statisticsFields();
    // The counters, then the queue table under its headings.
    for (const MonitorField& f : fields.first(kStatisticsCounters)) {
        grid->addWidget(new QLabel(f.label, this), row, 0);
        addValue(grid, row, 1, f.control);
        ++row;
    }
    grid->addWidget(new QLabel("Queue %", this), row, 1);
    grid->addWidget(new QLabel("Angle Sets", this), row, 2);
    ++row;
    // These queue rows have no angle sets, so their third column stays empty.
    for (const MonitorField& f : fields.subspan(kStatisticsCounters)) {
        grid->addWidget(new QLabel(f.label, this), row, 0);
        addValue(grid, row, 1, f.control);
        ++row;
    }
    int processor = 1;
    for (const ProcessorControls& p : processorControls()) {
        grid->addWidget(new QLabel(QStringLiteral("Processor %1:").arg(processor++), this), row, 0);
        addValue(grid, row, 1, p.queue);
        addValue(grid, row, 2, p.angleSets);
        ++row;
    }
    adjustSize();
    refresh();
}

void ProcessingStatisticsDisplay::refresh() {
    // Texts and highlight come from the same snapshot, so the colour matches the altitude on
    // display.
    const StatisticsSnapshot s = statisticsSnapshot(records_);
    showTexts(statisticsTexts(s));
    const bool changed = lastAltitudeChanged(s);
    if (changed == altitudeChanged_) return;
    altitudeChanged_ = changed;
    QLabel* altitude = valueLabel(kStatisticsLastAltitude);
    QPalette p = altitude->palette();
    // The normal colour is taken from the dialog's palette, since the label's own was overwritten
    // by the highlight.
    p.setColor(QPalette::WindowText, changed ? QColor(kChangedAltitude) : palette().color(QPalette::WindowText));
    altitude->setPalette(p);
    update();
}

// --- SituationDisplaysAndOptions ---

SituationDisplaysAndOptions::SituationDisplaysAndOptions(const SituationState& situation, QWidget* parent)
    : TextMonitorDialog("Auxiliary Sensors", parent), situation_(situation) {
    auto* grid = new QGridLayout(this);
    int column = 1;
    for (const char* heading : {"Source", "Total", "Not Processed", "Average Rate (Hz)"})
        grid->addWidget(new QLabel(heading, this), 0, column++);
    int row = 1;
    for (const SituationRow& r : situationRows()) {
        grid->addWidget(new QLabel(r.label, this), row, 0);
        for (size_t c = 0; c < r.controls.size(); ++c) addValue(grid, row, static_cast<int>(c) + 1, r.controls[c]);
        ++row;
    }
    adjustSize();
    // No statistics exist here until a tick supplies them, so a default block fills the count
    // columns; the Source column already shows the real settings.
    refresh(EngineSensorStatistics{});
}

void SituationDisplaysAndOptions::refresh(const EngineSensorStatistics& statistics) {
    readSources(situation_, sources_);
    showTexts(situationTexts(sources_, statistics));
}

// --- BathymetricProcessingControls ---

BathymetricProcessingControls::BathymetricProcessingControls(SituationState& situation, QWidget* parent)
    : MonitoringDialog("Processing", parent), situation_(situation) {
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel("Manual Sound Speed (meters/second):", this));
    box_ = new ui::ValueBox(this);
    box_->setObjectName(QString::number(kSoundSpeedBox));
    box_->setMaxLength(6);  // "1700.0": a full box commits
    // Without a value the state is left alone, and the returned text is the speed still in force.
    box_->setReal(kMinSoundSpeed, kMaxSoundSpeed, [this](std::optional<double> value) {
        if (value) situation_.setManualSoundSpeed(static_cast<float>(*value));
        return shownSpeed();
    });
    layout->addWidget(box_);
    arrows_ = new ui::StepArrows(this);
    arrows_->setObjectName(QString::number(kSoundSpeedArrows));
    connect(arrows_, &ui::StepArrows::stepped, this, [this](int delta) { step(delta); });
    layout->addWidget(arrows_);
    override_ = new QCheckBox("Override", this);
    override_->setObjectName(QString::number(kOverride));
    // Set before toggled is connected, so that showing the current state does not write it back.
    override_->setChecked(situation_.manualSoundSpeedOverride());
    connect(override_, &QCheckBox::toggled, this, [this](bool on) { situation_.setManualSoundSpeedOverride(on); });
    layout->addWidget(override_);
    box_->showText(shownSpeed());
    adjustSize();
}

QString BathymetricProcessingControls::shownSpeed() const {
    char text[32];
    // Speeds within the limits take exactly six characters, such as "1500.0", which fits the box's
    // maximum length.
    std::snprintf(text, sizeof text, "%6.1f", static_cast<double>(situation_.manualSoundSpeed()));
    return QString::fromLatin1(text);
}

void BathymetricProcessingControls::step(int delta) {
    // Up (a delta not above 0) raises by 1, down lowers by 1, never past the limits.
    const double speed = situation_.manualSoundSpeed();
    const double next = delta <= 0 ? speed + 1.0 : speed - 1.0;
    // A step past a limit is dropped, not clamped: 1699.0 goes up to 1700.0, but 1699.5 would give
    // 1700.5 and stays.
    if (next >= kMinSoundSpeed && next <= kMaxSoundSpeed) situation_.setManualSoundSpeed(static_cast<float>(next));
    box_->showText(shownSpeed());
    // A step puts a value in force: a word on a refused entry no longer holds.
    box_->setNote({});
}

}  // namespace qv::engine
