#include "ui/FormWidget.h"

#include <algorithm>
#include <functional>
#include <limits>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "common/settings/IniStore.h"
#include "ui/EntryNote.h"
#include "ui/StepArrows.h"
#include "ui/TextFit.h"
#include "ui/ValueBox.h"

namespace qv::ui {
namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr int kBoxWidth = 64;

// A text shown whole where its place is wide enough, else its two ends around an ellipsis
// (a path keeps its folder's start and its own name); the tool tip holds it whole. It asks
// for its whole width, but its row may make it narrower.
class MiddleElidedText final : public QLabel {
public:
    const QString& fullText() const { return full_; }
    void setFullText(const QString& text) {
        full_ = text;
        setToolTip(text);
        fit();
        updateGeometry();
    }
    QSize sizeHint() const override {
        const QMargins m = contentsMargins();
        return {fontMetrics().horizontalAdvance(full_) + m.left() + m.right() + 2 * margin(), QLabel::sizeHint().height()};
    }
    QSize minimumSizeHint() const override { return {fontMetrics().horizontalAdvance(QStringLiteral("W...W")), QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        fit();
    }

private:
    void fit() {
        const QString shown = fontMetrics().elidedText(full_, Qt::ElideMiddle, contentsRect().width() - 2 * margin());
        if (text() != shown) QLabel::setText(shown);
    }

    QString full_;
};

}  // namespace

// A drop-down list that tells when its popup closed (chosen or not) and when it lost the focus
// (a popup of its own taking it does not count).
class LeavingList final : public QComboBox {
public:
    std::function<void()> left;
    // The item the form last placed (the model's selection): leaving with it still selected is
    // no choice. It may only stand in for a stored value the list cannot show ("OFF" for a port
    // that is not present), which must stay stored.
    int placed = -1;
    bool movedByOperator() const { return currentIndex() >= 0 && currentIndex() != placed; }

    void hidePopup() override {
        QComboBox::hidePopup();
        if (left) left();
    }

protected:
    void focusOutEvent(QFocusEvent* event) override {
        QComboBox::focusOutEvent(event);
        if (left && event->reason() != Qt::PopupFocusReason) left();
    }
};

FormWidget::FormWidget(FormModel& model, const FormLayout& layout, QWidget* parent, PictureMaker pictures)
    : QWidget(parent), model_(model), pictures_(std::move(pictures)) {
    QBoxLayout* groups = layout.stacked ? static_cast<QBoxLayout*>(new QVBoxLayout(this))
                                        : static_cast<QBoxLayout*>(new QHBoxLayout(this));
    groups->setContentsMargins(0, 0, 0, 0);
    QWidget* previous = nullptr;
    QVBoxLayout* column = nullptr;
    for (const LayoutGroup& group : layout.groups) {
        QWidget* holder = addGroup(group);
        if (group.under && previous && !layout.stacked) {
            if (!column) {
                // The group before and this one share a column in its place.
                column = new QVBoxLayout;
                column->setContentsMargins(0, 0, 0, 0);
                const int at = groups->indexOf(previous);
                groups->removeWidget(previous);
                column->addWidget(previous);
                groups->insertLayout(at, column);
            }
            column->addWidget(holder);
        } else {
            groups->addWidget(holder);
            column = nullptr;
        }
        previous = holder;
    }
    groups->addStretch(1);
    model_.attach(this);
    // The window shows what the model's construction loaded.
    model_.updateData(false);
    showControlStates();
}

FormWidget::~FormWidget() {
    // A box losing the focus as it goes commits into nothing; the controls go while the model
    // they report to still exists.
    dropCommits(*this);
    for (LeavingList* list : leavingLists_) list->left = nullptr;
    model_.attach(nullptr);
    const QObjectList children = this->children();
    for (QObject* child : children) delete child;
    controls_.clear();
}

QWidget* FormWidget::addGroup(const LayoutGroup& group) {
    QWidget* holder = nullptr;
    if (group.id != 0 || !group.title.empty()) {
        const FormControl* titled = group.id != 0 ? model_.find(group.id) : nullptr;
        auto* box = new QGroupBox(titled ? qs(titled->text) : qs(group.title), this);
        if (titled) {
            box->setProperty("controlId", group.id);
            box->setObjectName(QString::number(group.id));
            controls_[group.id] = box;
        }
        holder = box;
    } else {
        holder = new QWidget(this);
    }
    auto cellWidget = [&](const LayoutCell& cell) -> QWidget* {
        if (cell.id == 0) return new QLabel(qs(cell.text), holder);
        const FormControl* c = model_.find(cell.id);
        if (!c) return nullptr;
        QWidget* w = makeControl(cell.id, *c);
        w->setParent(holder);
        return w;
    };
    if (group.grid) {
        auto* grid = new QGridLayout(holder);
        int r = 0;
        for (const std::vector<LayoutCell>& row : group.rows) {
            int column = 0;
            for (const LayoutCell& cell : row) {
                if (QWidget* w = cellWidget(cell)) grid->addWidget(w, r, column);
                ++column;
            }
            ++r;
        }
        // The spare width goes right of the columns, which keep their places when the window
        // is wider (a stretch on an empty column alone is ignored: the grid would spread the
        // spare width over the label columns instead).
        const int spare = grid->columnCount();
        grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0,
                      spare);
        grid->setColumnStretch(spare, 1);
    } else {
        auto* rows = new QVBoxLayout(holder);
        for (const std::vector<LayoutCell>& row : group.rows) {
            auto* cells = new QHBoxLayout;
            bool stretched = false;
            for (const LayoutCell& cell : row) {
                if (QWidget* w = cellWidget(cell)) cells->addWidget(w, cell.stretch ? 1 : 0);
                stretched = stretched || cell.stretch;
            }
            if (!stretched) cells->addStretch(1);
            rows->addLayout(cells);
        }
        rows->addStretch(1);
    }
    return holder;
}

void FormWidget::tighten() {
    constexpr int kRowGap = 2;
    constexpr int kGroupGap = 3;
    for (QLayout* l : findChildren<QLayout*>()) {
        QWidget* owner = l->parentWidget();
        if (owner == this) {
            // The groups beside each other and those of a column under each other.
            l->setSpacing(kGroupGap);
            continue;
        }
        // Only the groups' own rows: a control's inner layout (the step arrows) stays as it is.
        if (!owner || owner->parentWidget() != this) continue;
        l->setSpacing(kRowGap);
        // A page taller than its rows leaves the spare height under them.
        if (auto* grid = qobject_cast<QGridLayout*>(l)) grid->setRowStretch(grid->rowCount(), 1);
        // A framed group's rows keep off its frame by a few pixels (the style adds the title's
        // room); an unframed one's sit at its edges.
        if (l->parent() == owner) {
            const int margin = qobject_cast<QGroupBox*>(owner) ? kGroupGap : 0;
            l->setContentsMargins(margin, margin, margin, margin);
        }
    }
}

QWidget* FormWidget::control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

QWidget* FormWidget::makeControl(int id, const FormControl& c) {
    // Every handler is followed by the states the model left.
    auto handled = [this](auto&& call) {
        if (handlersInOnePass_) {
            // A handler's stores are one pass: each settings file it changes is replaced once.
            settings::IniStore::Batch pass;
            call();
        } else {
            call();
        }
        showControlStates();
    };
    QWidget* w = nullptr;
    switch (c.kind) {
        case ControlKind::Check: {
            auto* check = new QCheckBox(qs(c.text));
            connect(check, &QCheckBox::clicked, this, [this, id, handled] { handled([&] { model_.click(id); }); });
            w = check;
            break;
        }
        case ControlKind::Radio: {
            auto* radio = new QRadioButton(qs(c.text));
            connect(radio, &QRadioButton::clicked, this, [this, id, handled] { handled([&] { model_.click(id); }); });
            w = radio;
            break;
        }
        case ControlKind::Box: {
            auto* box = new ValueBox;
            box->setFixedWidth(kBoxWidth);
            // The number typed goes to the model as typed: its rule bounds it (the box has no
            // range of its own that could differ). What the model said of the entry stands
            // beside the box until its next entry taken.
            constexpr double kEndless = std::numeric_limits<double>::infinity();
            box->setReal(-kEndless, kEndless,
                         [this, id, handled, box](std::optional<double> value) {
                             QString shown;
                             handled([&] { shown = qs(model_.commitBox(id, value)); });
                             box->setNote(qs(model_.entryNote(id).value_or(std::string())));
                             return shown;
                         });
            box->setDigitsOnly(c.digitsOnly);
            if (c.maxChars > 0) box->setMaxLength(c.maxChars);
            w = box;
            break;
        }
        case ControlKind::Edit: {
            if (c.multiLine) {
                w = new QPlainTextEdit;
                break;
            }
            auto* edit = new QLineEdit;
            if (c.maxChars > 0) edit->setMaxLength(c.maxChars);
            connect(edit, &QLineEdit::editingFinished, this,
                    [this, id, handled] { handled([&] { model_.commitText(id); }); });
            connect(edit, &QLineEdit::textEdited, this, [this, id, handled] { handled([&] { model_.editText(id); }); });
            w = edit;
            break;
        }
        case ControlKind::Button: {
            QAbstractButton* button = pictures_ ? pictures_(id, c) : nullptr;
            if (!button) {
                auto* push = new QPushButton(qs(c.text));
                push->setAutoDefault(false);
                button = push;
            }
            connect(button, &QAbstractButton::clicked, this, [this, id, handled] { handled([&] { model_.click(id); }); });
            w = button;
            break;
        }
        case ControlKind::Spin: {
            auto* arrows = new StepArrows;
            connect(arrows, &StepArrows::stepped, this,
                    [this, id, handled](int delta) { handled([&] { model_.spin(id, delta); }); });
            w = arrows;
            break;
        }
        case ControlKind::List: {
            if (c.alwaysOpen) {
                // A list shown open (a live log): every item in sight, newest first.
                auto* open = new QListWidget;
                open->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
                open->setMinimumSize(c.openWidth, c.openHeight);
                connect(open, &QListWidget::itemActivated, this, [this, id, handled, open](QListWidgetItem* item) {
                    handled([&] { model_.selectItem(id, open->row(item)); });
                });
                w = open;
                break;
            }
            QComboBox* list = nullptr;
            if (c.reportOnLeave) {
                auto* leaving = new LeavingList;
                leaving->left = [this, id, handled, leaving] {
                    if (leaving->movedByOperator())
                        handled([&] { model_.selectItem(id, leaving->currentIndex()); });
                };
                leavingLists_.push_back(leaving);
                list = leaving;
            } else {
                list = new QComboBox;
            }
            if (!c.placeholder.empty()) list->setPlaceholderText(qs(c.placeholder));
            // Lists are filled after the window is first shown: each fill sizes the list anew.
            fitListToItems(*list);
            connect(list, &QComboBox::activated, this,
                    [this, id, handled](int index) { handled([&] { model_.selectItem(id, index); }); });
            w = list;
            break;
        }
        case ControlKind::Slider: {
            auto* slider = new QSlider(Qt::Horizontal);
            slider->setRange(static_cast<int>(c.min), static_cast<int>(c.max));
            if (c.lineStep > 0) slider->setSingleStep(c.lineStep);
            if (c.pageStep > 0) slider->setPageStep(c.pageStep);
            slider->setValue(c.value);
            // Every position the operator moves it to (drag, keys, page clicks) is one call.
            connect(slider, &QSlider::valueChanged, this,
                    [this, id, handled](int position) { handled([&] { model_.slide(id, position); }); });
            w = slider;
            break;
        }
        case ControlKind::Text: {
            auto* text = c.elideMiddle ? new MiddleElidedText : new QLabel;
            if (c.selectable) text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            else text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            text->setWordWrap(c.wrap);
            w = text;
            break;
        }
        case ControlKind::Label:
        case ControlKind::Group:
            w = new QLabel(qs(c.text));
            break;
    }
    w->setProperty("controlId", id);
    w->setObjectName(QString::number(id));
    if (c.kind != ControlKind::Text && c.kind != ControlKind::Label && c.kind != ControlKind::Group) {
        if (const std::optional<std::string> tip = model_.toolTip(id)) w->setToolTip(qs(*tip));
    }
    controls_[id] = w;
    return w;
}

void FormWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_.activate();
    showControlStates();
}

void FormWidget::readControls() {
    for (const auto& [id, w] : controls_) {
        if (auto* box = qobject_cast<QLineEdit*>(w)) model_.enterText(id, box->text().toStdString());
        else if (auto* lines = qobject_cast<QPlainTextEdit*>(w)) model_.enterText(id, lines->toPlainText().toStdString());
        else if (auto* check = qobject_cast<QCheckBox*>(w)) model_.enterState(id, check->isChecked() ? 1 : 0);
        else if (auto* radio = qobject_cast<QRadioButton*>(w)) model_.enterState(id, radio->isChecked() ? 1 : 0);
    }
}

void FormWidget::writeControls() {
    bool textsChanged = false;
    for (const auto& [id, w] : controls_) {
        const FormControl* c = model_.find(id);
        if (!c) continue;
        switch (c->kind) {
            case ControlKind::Box:
                // Only a box whose value changed is rewritten: typed text elsewhere stays.
                if (auto* box = qobject_cast<ValueBox*>(w); box && box->text() != qs(c->text)) box->showText(qs(c->text));
                break;
            case ControlKind::Edit:
                // Text the operator is typing stays until the model holds something else.
                if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->text() != qs(c->text)) edit->setText(qs(c->text));
                if (auto* lines = qobject_cast<QPlainTextEdit*>(w); lines && lines->toPlainText() != qs(c->text))
                    lines->setPlainText(qs(c->text));
                break;
            case ControlKind::Text:
                if (auto* elided = dynamic_cast<MiddleElidedText*>(w)) {
                    if (elided->fullText() != qs(c->text)) elided->setFullText(qs(c->text));
                } else if (auto* text = qobject_cast<QLabel*>(w); text && text->text() != qs(c->text)) {
                    text->setText(qs(c->text));
                    textsChanged = true;
                }
                break;
            case ControlKind::Check:
                if (auto* check = qobject_cast<QCheckBox*>(w); check && check->isChecked() != (c->value != 0))
                    check->setChecked(c->value != 0);
                break;
            case ControlKind::Slider:
                if (auto* slider = qobject_cast<QSlider*>(w); slider && slider->value() != c->value) {
                    // Placed by the model, not moved by the operator: no commit.
                    const QSignalBlocker block(slider);
                    slider->setValue(c->value);
                }
                break;
            case ControlKind::Radio:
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
    if (textsChanged) fitWindowToTexts();
}

void FormWidget::showEntryNote(int id, QWidget* control) {
    const QString said = qs(model_.entryNote(id).value_or(std::string()));
    if (auto* box = qobject_cast<ValueBox*>(control)) {
        // The model's word; a key the box itself refused is said while the model says nothing.
        box->setNote(said);
        return;
    }
    QPointer<EntryNote>& note = notes_[id];
    if (!note && said.isEmpty()) return;
    if (!note) note = new EntryNote(*control);
    if (note->said() != said) note->say(said);
    // The form's layout may have moved the control since.
    else if (!said.isEmpty())
        note->place();
}

void FormWidget::keepFocusFrom(QWidget* control) {
    const QWidget* focused = QApplication::focusWidget();
    if (focused && (focused == control || control->isAncestorOf(focused))) setFocus(Qt::OtherFocusReason);
}

void FormWidget::showControlStates() {
    bool shown = false;
    for (const auto& [id, w] : controls_) {
        const FormControl* c = model_.find(id);
        if (!c) continue;
        const bool disabling = w->isEnabled() && !c->enabled;
        const bool hiding = !w->isHidden() && !c->visible;
        if (disabling || hiding) keepFocusFrom(w);
        if (w->isEnabled() != c->enabled) w->setEnabled(c->enabled);
        if (!w->isHidden() != c->visible) {
            w->setVisible(c->visible);
            shown = shown || c->visible;
        }
        // A tool tip may follow the model's state (the link of a display's two sides).
        if (c->kind != ControlKind::Text && c->kind != ControlKind::Label && c->kind != ControlKind::Group) {
            const std::optional<std::string> tip = model_.toolTip(id);
            const QString text = tip ? qs(*tip) : QString();
            if (w->toolTip() != text) w->setToolTip(text);
        }
        if (c->kind == ControlKind::Box || c->kind == ControlKind::Edit) showEntryNote(id, w);
        switch (c->kind) {
            case ControlKind::Check:
            case ControlKind::Radio:
            case ControlKind::Button:
                if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->text() != qs(c->text))
                    button->setText(qs(c->text));
                break;
            case ControlKind::Label:
                if (auto* label = qobject_cast<QLabel*>(w); label && label->text() != qs(c->text)) label->setText(qs(c->text));
                break;
            case ControlKind::Group:
                if (auto* group = qobject_cast<QGroupBox*>(w); group && group->title() != qs(c->text)) group->setTitle(qs(c->text));
                break;
            case ControlKind::List:
                if (auto* list = qobject_cast<QComboBox*>(w)) {
                    auto& shown = listItems_[id];
                    if (shown.first != c->items || shown.second != c->itemCodes) {
                        const QSignalBlocker block(list);
                        list->clear();
                        for (size_t i = 0; i < c->items.size(); ++i) {
                            const int code = i < c->itemCodes.size() ? c->itemCodes[i] : static_cast<int>(i);
                            list->addItem(qs(c->items[i]), code);
                        }
                        shown = {c->items, c->itemCodes};
                        fitListToItems(*list);
                    }
                    if (list->currentIndex() != c->value) {
                        const QSignalBlocker block(list);
                        list->setCurrentIndex(c->value);
                    }
                    if (auto* leaving = dynamic_cast<LeavingList*>(list))
                        leaving->placed = list->currentIndex();
                } else if (auto* open = qobject_cast<QListWidget*>(w)) {
                    auto& shown = listItems_[id];
                    if (shown.first != c->items) {
                        const QSignalBlocker block(open);
                        open->clear();
                        for (const std::string& item : c->items) open->addItem(qs(item));
                        shown = {c->items, c->itemCodes};
                    }
                    if (open->currentRow() != c->value) {
                        const QSignalBlocker block(open);
                        open->setCurrentRow(c->value);
                    }
                }
                break;
            default:
                break;
        }
    }
    if (shown) fitWindowToControls();
}

namespace {
// The most layouts nested in a form's dialog: the dialog's, a group's, a row's and a cell's.
constexpr int kLayoutLevels = 4;
}  // namespace

void FormWidget::fitWindowToTexts() {
    // A longer text (a refusal in a status line) widens or heightens a dialog as it shows;
    // once the texts are short again the dialog returns to the size it had, in each direction
    // the dialog was not sized in since (a word beside a box may widen it meanwhile).
    auto* dialog = qobject_cast<QDialog*>(window());
    if (!dialog || !dialog->isVisible() || !dialog->layout()) return;
    const QSize before = dialog->size();
    // The new least size, and the growth it forces, at once: each nested layout passes its
    // change up by a request of its own.
    for (int level = 0; level < kLayoutLevels; ++level) QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    dialog->layout()->activate();
    const QSize after = dialog->size();
    const QSize least = dialog->minimumSize();
    QSize back = after;
    for (TextRoom* room : {&textWidth_, &textHeight_}) {
        const bool horizontal = room == &textWidth_;
        const int was = horizontal ? before.width() : before.height();
        const int now = horizontal ? after.width() : after.height();
        if (now != was) {
            // Grown by the texts: the size to go back to is the one before the first growth.
            if (!room->tracking || was != room->grownTo) room->from = was;
            room->tracking = true;
            room->grownTo = now;
        } else if (room->tracking && now == room->grownTo) {
            const int target = std::max(room->from, horizontal ? least.width() : least.height());
            (horizontal ? back.rwidth() : back.rheight()) = target;
            room->grownTo = target;
            room->tracking = target != room->from;
        } else {
            room->tracking = false;
        }
    }
    if (back != after) dialog->resize(back);
}

void FormWidget::fitWindowToControls() {
    // A control shown later (a wrapped note under the options) would be cut off at the foot of
    // a dialog sized before it was there: the dialog grows as high as its rows then need.
    auto* dialog = qobject_cast<QDialog*>(window());
    if (!dialog || !dialog->isVisible() || !dialog->layout()) return;
    QLayout* rows = dialog->layout();
    rows->activate();
    const int need = rows->hasHeightForWidth() ? rows->totalHeightForWidth(dialog->width())
                                               : rows->totalMinimumSize().height();
    int tallest = need;
    if (const QScreen* screen = dialog->screen()) tallest = std::min(need, screen->availableGeometry().height());
    if (tallest > dialog->height()) dialog->resize(dialog->width(), tallest);
}

}  // namespace qv::ui
