#include "pages/ControlBarPageWidget.h"

#include <QVBoxLayout>

#include "ui/FormWidget.h"

namespace qv {

void fitUnderTheDisplays(QBoxLayout& column, ui::FormWidget& form) {
    constexpr int kPageMargin = 3;
    column.setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    form.tighten();
    column.addStretch(1);
}

ControlBarPageWidget::ControlBarPageWidget(std::unique_ptr<ControlBarPage> page, const ui::FormLayout& layout,
                                           QWidget* parent)
    : QWidget(parent), ControlPage(page->args()), page_(std::move(page)) {
    const std::string_view name = page_->className();
    setObjectName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    auto* column = new QVBoxLayout(this);
    form_ = new ui::FormWidget(*page_, layout, this);
    column->addWidget(form_);
    fitUnderTheDisplays(*column, *form_);
}

ControlBarPageWidget::~ControlBarPageWidget() {
    // The form goes while the page it reports to still exists.
    delete form_;
}

QWidget* ControlBarPageWidget::control(int id) const {
    return form_->control(id);
}

void ControlBarPageWidget::refresh() {
    page_->refresh();
    form_->showControlStates();
}

void ControlBarPageWidget::fillPulseList() {
    page_->fillPulseList();
    form_->showControlStates();
}

void ControlBarPageWidget::refreshWhileHidden() {
    page_->refreshWhileHidden();
    form_->showControlStates();
}

void ControlBarPageWidget::loadSettings() {
    page_->loadSettings();
    form_->showControlStates();
}

}  // namespace qv
