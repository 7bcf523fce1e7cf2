#include "pages/ControlBarPageWidget.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/FormWidget.h"

namespace qv {

namespace {

// The form of a page under its tab row, scrolling on its own where the room under the displays
// is smaller than the form (a main window made smaller than its first size): the tabs stay in
// sight. It asks for the form's whole size, so that the control bar takes that where it can.
class PageScroller final : public QScrollArea {
public:
    QSize sizeHint() const override {
        const QWidget* form = widget();
        if (!form) return QScrollArea::sizeHint();
        const int frame = 2 * frameWidth();
        return form->sizeHint() + QSize(frame, frame);
    }
};

}  // namespace

void placeUnderTheDisplays(QBoxLayout& column, ui::FormWidget& form) {
    constexpr int kPageMargin = 2;
    column.setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    form.tighten();
    auto* scroller = new PageScroller;
    scroller->setObjectName("pageScroller");
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setWidget(&form);
    column.addWidget(scroller);
}

ControlBarPageWidget::ControlBarPageWidget(std::unique_ptr<ControlBarPage> page, const ui::FormLayout& layout,
                                           QWidget* parent)
    : QWidget(parent), ControlPage(page->args()), page_(std::move(page)) {
    const std::string_view name = page_->className();
    setObjectName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    auto* column = new QVBoxLayout(this);
    form_ = new ui::FormWidget(*page_, layout, this);
    placeUnderTheDisplays(*column, *form_);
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
