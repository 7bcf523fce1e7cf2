/*
 * Shows rows of label and value texts and tells its owner when it is closed or moved by hand. The
 * constructor lays out one grid row for each row of the text source, and refresh later copies
 * changed texts into those same labels. To tell moves apart, moveByOwner records the positions it
 * asks for, and moveEvent reports only a move that matches none of them and comes with a settled
 * frame.
 */
#include "targets/ui/InformationWindow.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QMoveEvent>

#include "ui/WindowPlacement.h"

namespace qv::glimmark {

namespace {
constexpr size_t kOwnerPositionsKept = 8;
}

InformationWindow::InformationWindow(std::unique_ptr<InformationTexts> texts, const char* caption, int dialogId,
                                     QWidget* owner)
    : QDialog(owner), texts_(std::move(texts)), dialogId_(dialogId) {
    setWindowTitle(caption);
    setModal(false);
    setObjectName(QString::number(dialogId));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    // The values are right-aligned numbers of fixed width ("%8.2f"): a fixed-pitch font keeps
    // their digits in columns.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    int row = 0;
    for (const InfoRow& r : texts_->rows()) {
        auto* label = new QLabel(QString::fromStdString(r.label), this);
        auto* value = new QLabel(QString::fromStdString(r.value), this);
        value->setFont(fixed);
        // Reserves the width of this 16-character sample, so a short value such as "NA" does not
        // narrow the column.
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("0000 : 00.0000 E")));
        value->setObjectName(QString::number(r.valueId));
        controls_[r.valueId] = value;
        // A label id of 0 means the label cannot be looked up; it is still kept in rowLabels_ so
        // that its text is updated.
        if (r.labelId != 0) {
            label->setObjectName(QString::number(r.labelId));
            controls_[r.labelId] = label;
        }
        rowLabels_.emplace_back(label, value);
        grid->addWidget(label, row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    }
}

void InformationWindow::refresh(const target* t, const MainSettings& settings) {
    texts_->refresh(t, settings);
    // The flag is cleared only after the labels are written, so a change is not lost in between.
    if (texts_->textsChanged()) {
        writeTexts();
        texts_->clearTextsChanged();
    }
}

void InformationWindow::writeTexts() {
    const auto& rows = texts_->rows();
    // Labels and rows are paired by index, so the source must keep its row order. Rows added after
    // construction have no labels and are not shown.
    for (size_t i = 0; i < rows.size() && i < rowLabels_.size(); ++i) {
        const QString label = QString::fromStdString(rows[i].label);
        const QString value = QString::fromStdString(rows[i].value);
        if (rowLabels_[i].first->text() != label) rowLabels_[i].first->setText(label);
        if (rowLabels_[i].second->text() != value) rowLabels_[i].second->setText(value);
    }
}

QLabel* InformationWindow::control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

QString InformationWindow::valueText(int valueId) const {
    const QLabel* l = control(valueId);
    return l ? l->text() : QString();
}

void InformationWindow::moveByOwner(QPoint framePosition) {
    // Recorded before the move, because move can deliver the move event before it returns.
    ownerPositions_.push_back(framePosition);
    while (ownerPositions_.size() > kOwnerPositionsKept) ownerPositions_.pop_front();
    move(framePosition);
}

void InformationWindow::done(int result) {
    QDialog::done(result);
    // Comes last, when the base class has hidden the dialog. The handler InformationWindows sets
    // only clears a flag and leaves deletion to its next tick, so this object still exists when
    // done returns.
    if (onClosed) onClosed();
}

void InformationWindow::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    // The operator moves a window by its frame. A move before the frame is there, or the one
    // that brings it, is the window manager's as it frames the window where it was asked
    // (or near it): the window stays docked.
    if (frameArriving()) return;
    if (ownerPositions_.empty()) return;  // not placed yet
    // pos() includes the frame, as does the argument of move, so the two compare directly. With
    // (100, 50) and (110, 50) on record, either keeps the window docked, while (111, 50) is
    // reported.
    for (const QPoint& p : ownerPositions_)
        if (p == pos()) return;
    if (onMovedByOperator) onMovedByOperator();
}

// Each call also stores the margins, so the answer depends on the call before: null margins give
// true, the first (0, 32, 0, 8) gives true, and the same margins again give false.
bool InformationWindow::frameArriving() {
    const QMargins margins = ui::frameMarginsOf(*this);
    const bool arriving = margins.isNull() || margins != margins_;
    margins_ = margins;
    return arriving;
}

// kDialogId is a static constant, so it can be passed to the base before the derived part is
// constructed.
targetInfoDisplay::targetInfoDisplay(QWidget* owner)
    : InformationWindow(std::make_unique<TargetInfoTexts>(), "Target Information", kDialogId, owner) {}

mensurationDisplay::mensurationDisplay(QWidget* owner)
    : InformationWindow(std::make_unique<MeasurementTexts>(), "Measurements", kDialogId, owner) {}

navOffsetsDisplay::navOffsetsDisplay(QWidget* owner)
    : InformationWindow(std::make_unique<NavOffsetsTexts>(), "Navigation Offsets", kDialogId, owner) {}

}  // namespace qv::glimmark
