#include "pages/ControlBarPageWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <limits>

#include "ui/StepArrows.h"
#include "ui/ValueBox.h"

namespace qv {
namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr int kBoxWidth = 64;

}  // namespace

ControlBarPageWidget::ControlBarPageWidget(std::unique_ptr<ControlBarPage> page, const PageLayout& layout,
                                           QWidget* parent)
    : QWidget(parent), ControlPage(page->args()), page_(std::move(page)) {
    setObjectName(qs(page_->className()));
    auto* columns = new QHBoxLayout(this);
    for (const LayoutGroup& group : layout.groups) {
        QWidget* holder = nullptr;
        if (group.id != 0 || !group.title.empty()) {
            auto* box = new QGroupBox(group.id != 0 ? qs(page_->find(group.id)->text) : qs(group.title), this);
            if (group.id != 0) {
                box->setProperty("controlId", group.id);
                controls_[group.id] = box;
            }
            holder = box;
        } else {
            holder = new QWidget(this);
        }
        auto* rows = new QVBoxLayout(holder);
        for (const std::vector<LayoutCell>& row : group.rows) {
            auto* cells = new QHBoxLayout;
            for (const LayoutCell& cell : row) {
                if (cell.id == 0) {
                    cells->addWidget(new QLabel(qs(cell.text), holder));
                    continue;
                }
                const PageControl* c = page_->find(cell.id);
                if (!c) continue;
                QWidget* w = makeControl(cell.id, *c);
                w->setParent(holder);
                cells->addWidget(w);
            }
            cells->addStretch(1);
            rows->addLayout(cells);
        }
        rows->addStretch(1);
        columns->addWidget(holder);
    }
    columns->addStretch(1);
    page_->attach(this);
    // The window shows what the page's construction loaded.
    writeControls();
    showControlStates();
}

ControlBarPageWidget::~ControlBarPageWidget() {
    page_->attach(nullptr);
    // The controls go while the page they report to still exists.
    const QObjectList children = this->children();
    for (QObject* child : children) delete child;
    controls_.clear();
}

QWidget* ControlBarPageWidget::control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

QWidget* ControlBarPageWidget::makeControl(int id, const PageControl& c) {
    QWidget* w = nullptr;
    switch (c.kind) {
        case PageControlKind::Check: {
            auto* check = new QCheckBox(qs(c.text));
            connect(check, &QCheckBox::clicked, this, [this, id] {
                page_->click(id);
                afterHandler();
            });
            w = check;
            break;
        }
        case PageControlKind::Radio: {
            auto* radio = new QRadioButton(qs(c.text));
            connect(radio, &QRadioButton::clicked, this, [this, id] {
                page_->click(id);
                afterHandler();
            });
            w = radio;
            break;
        }
        case PageControlKind::Box: {
            auto* box = new ui::ValueBox;
            box->setFixedWidth(kBoxWidth);
            if (c.integer) {
                // The page clamps to the box's range; the box only reads the number.
                box->setInteger(INT64_MIN, INT64_MAX, [this, id](std::optional<int64_t> value) {
                    std::optional<double> typed;
                    if (value) typed = static_cast<double>(*value);
                    const QString shown = qs(page_->commitBox(id, typed));
                    afterHandler();
                    return shown;
                });
            } else {
                box->setReal(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max(),
                             [this, id](std::optional<double> value) {
                                 const QString shown = qs(page_->commitBox(id, value));
                                 afterHandler();
                                 return shown;
                             });
            }
            box->setDigitsOnly(c.digitsOnly);
            if (c.maxChars > 0) box->setMaxLength(c.maxChars);
            w = box;
            break;
        }
        case PageControlKind::Edit: {
            auto* edit = new QLineEdit;
            if (c.maxChars > 0) edit->setMaxLength(c.maxChars);
            connect(edit, &QLineEdit::editingFinished, this, [this, id] {
                page_->commitText(id);
                afterHandler();
            });
            connect(edit, &QLineEdit::textEdited, this, [this, id] {
                page_->editText(id);
                afterHandler();
            });
            w = edit;
            break;
        }
        case PageControlKind::Button: {
            auto* button = new QPushButton(qs(c.text));
            connect(button, &QPushButton::clicked, this, [this, id] {
                page_->click(id);
                afterHandler();
            });
            w = button;
            break;
        }
        case PageControlKind::Spin: {
            auto* arrows = new ui::StepArrows;
            connect(arrows, &ui::StepArrows::stepped, this, [this, id](int delta) {
                page_->spin(id, delta);
                afterHandler();
            });
            w = arrows;
            break;
        }
        case PageControlKind::List: {
            auto* list = new QComboBox;
            connect(list, &QComboBox::activated, this, [this, id](int index) {
                page_->selectItem(id, index);
                afterHandler();
            });
            w = list;
            break;
        }
        case PageControlKind::Text: {
            auto* text = new QLabel;
            text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            w = text;
            break;
        }
        case PageControlKind::Label:
        case PageControlKind::Group:
            w = new QLabel(qs(c.text));
            break;
    }
    w->setProperty("controlId", id);
    w->setObjectName(QString::number(id));
    if (c.kind != PageControlKind::Text && c.kind != PageControlKind::Label && c.kind != PageControlKind::Group) {
        if (const std::optional<std::string> tip = page_->toolTip(id)) w->setToolTip(qs(*tip));
    }
    controls_[id] = w;
    return w;
}

void ControlBarPageWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    page_->activate();
    showControlStates();
}

void ControlBarPageWidget::afterHandler() {
    showControlStates();
}

void ControlBarPageWidget::refresh() {
    page_->refresh();
    showControlStates();
}

void ControlBarPageWidget::loadSettings() {
    page_->loadSettings();
    showControlStates();
}

void ControlBarPageWidget::readControls() {
    for (const auto& [id, w] : controls_) {
        if (auto* box = qobject_cast<QLineEdit*>(w)) page_->enterText(id, box->text().toStdString());
        else if (auto* check = qobject_cast<QCheckBox*>(w)) page_->enterState(id, check->isChecked() ? 1 : 0);
        else if (auto* radio = qobject_cast<QRadioButton*>(w)) page_->enterState(id, radio->isChecked() ? 1 : 0);
    }
}

void ControlBarPageWidget::writeControls() {
    for (const auto& [id, w] : controls_) {
        const PageControl* c = page_->find(id);
        if (!c) continue;
        switch (c->kind) {
            case PageControlKind::Box:
                // Only a box whose value changed is rewritten: typed text elsewhere stays.
                if (auto* box = qobject_cast<ui::ValueBox*>(w); box && box->text() != qs(c->text)) box->showText(qs(c->text));
                break;
            case PageControlKind::Edit:
                if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->text() != qs(c->text)) edit->setText(qs(c->text));
                break;
            case PageControlKind::Text:
                if (auto* text = qobject_cast<QLabel*>(w); text && text->text() != qs(c->text)) text->setText(qs(c->text));
                break;
            case PageControlKind::Check:
                if (auto* check = qobject_cast<QCheckBox*>(w); check && check->isChecked() != (c->value != 0))
                    check->setChecked(c->value != 0);
                break;
            case PageControlKind::Radio:
                if (auto* radio = qobject_cast<QRadioButton*>(w); radio && radio->isChecked() != (c->value != 0)) {
                    // An exclusive radio button cannot be cleared while it is the checked one.
                    radio->setAutoExclusive(false);
                    radio->setChecked(c->value != 0);
                    radio->setAutoExclusive(true);
                }
                break;
            default:
                break;
        }
    }
}

void ControlBarPageWidget::showControlStates() {
    for (const auto& [id, w] : controls_) {
        const PageControl* c = page_->find(id);
        if (!c) continue;
        if (w->isEnabled() != c->enabled) w->setEnabled(c->enabled);
        if (!w->isHidden() != c->visible) w->setVisible(c->visible);
        switch (c->kind) {
            case PageControlKind::Check:
                if (auto* check = qobject_cast<QCheckBox*>(w); check && check->text() != qs(c->text)) check->setText(qs(c->text));
                break;
            case PageControlKind::Radio:
                if (auto* radio = qobject_cast<QRadioButton*>(w); radio && radio->text() != qs(c->text)) radio->setText(qs(c->text));
                break;
            case PageControlKind::Button:
                if (auto* button = qobject_cast<QPushButton*>(w); button && button->text() != qs(c->text))
                    button->setText(qs(c->text));
                break;
            case PageControlKind::Label:
                if (auto* label = qobject_cast<QLabel*>(w); label && label->text() != qs(c->text)) label->setText(qs(c->text));
                break;
            case PageControlKind::Group:
                if (auto* group = qobject_cast<QGroupBox*>(w); group && group->title() != qs(c->text)) group->setTitle(qs(c->text));
                break;
            case PageControlKind::List:
                if (auto* list = qobject_cast<QComboBox*>(w)) {
                    std::vector<std::string>& shown = listItems_[id];
                    if (shown != c->items) {
                        const QSignalBlocker block(list);
                        list->clear();
                        for (size_t i = 0; i < c->items.size(); ++i) list->addItem(qs(c->items[i]), static_cast<int>(i));
                        shown = c->items;
                    }
                    if (list->currentIndex() != c->value) {
                        const QSignalBlocker block(list);
                        list->setCurrentIndex(c->value);
                    }
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace qv
