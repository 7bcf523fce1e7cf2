#include "ui/ModelessConfigDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include "common/settings/IniStore.h"
#include "ui/StepArrows.h"
#include "ui/ValueBox.h"

namespace qv::ui {

ModelessConfigDialog::ModelessConfigDialog(QWidget* parent) : ChildWindow(parent) {}

void ModelessConfigDialog::refresh() {
    if (!listsFilled_) {
        // A list can be filled only once its window exists, and only once per dialog.
        fillLists();
        listsFilled_ = true;
        pushPending_ = true;
    }
    if (storedValuesChanged()) loadControls();
    if (pushPending_) {
        updateData(false);
        pushPending_ = false;
    }
}

QWidget* ModelessConfigDialog::control(int id) const {
    for (const auto& [controlId, widget] : controls_)
        if (controlId == id) return widget;
    return nullptr;
}

std::optional<std::string> ModelessConfigDialog::toolTipText(int id) const {
    if (id == 0) return std::nullopt;
    if (id == kDoneControlId) return std::string(kDoneToolTip);
    return controlToolTip(id);
}

void ModelessConfigDialog::updateData(bool save) {
    if (save) {
        for (const TextBinding& t : texts_) *t.member = t.box->text().toStdString();
        for (const CheckBinding& c : checks_) *c.member = c.box->isChecked() ? 1 : 0;
        for (const RadioBinding& r : radios_) {
            if (r.button->isChecked()) *r.member = r.position;
        }
        return;
    }
    for (const TextBinding& t : texts_) {
        const QString text = QString::fromStdString(*t.member);
        // A box already showing its member keeps what the operator may still be typing.
        if (t.box->text() != text) t.box->showText(text);
    }
    for (const CheckBinding& c : checks_) c.box->setChecked(*c.member != 0);
    for (const RadioBinding& r : radios_) {
        // A group whose member names no button is left as it is.
        if (*r.member == r.position) r.button->setChecked(true);
    }
}

void ModelessConfigDialog::registerControl(int id, QWidget* widget) {
    widget->setProperty("controlId", id);
    widget->setObjectName(QString::number(id));
    if (const std::optional<std::string> tip = toolTipText(id))
        widget->setToolTip(QString::fromStdString(*tip));
    controls_.emplace_back(id, widget);
}

void ModelessConfigDialog::run(const std::function<void()>& work) {
    // A handler's stores are one pass: each settings file it changes is replaced once.
    settings::IniStore::Batch pass;
    updateData(true);
    work();
    updateData(false);
}

ValueBox* ModelessConfigDialog::addRealBox(int id, std::string* text, double min, double max,
                                           RealHandler handler) {
    auto* box = new ValueBox(this);
    box->setReal(min, max, [this, text, handler = std::move(handler)](std::optional<double> value) {
        run([&] { handler(value); });
        return QString::fromStdString(*text);
    });
    registerControl(id, box);
    texts_.push_back({box, text});
    return box;
}

ValueBox* ModelessConfigDialog::addIntegerBox(int id, std::string* text, int64_t min, int64_t max,
                                              IntegerHandler handler) {
    auto* box = new ValueBox(this);
    box->setInteger(min, max,
                    [this, text, handler = std::move(handler)](std::optional<int64_t> value) {
                        run([&] { handler(value); });
                        return QString::fromStdString(*text);
                    });
    registerControl(id, box);
    texts_.push_back({box, text});
    return box;
}

StepArrows* ModelessConfigDialog::addStepArrows(int id, std::function<void(int delta)> handler) {
    auto* arrows = new StepArrows(this);
    connect(arrows, &StepArrows::stepped, this,
            [this, handler = std::move(handler)](int delta) { run([&] { handler(delta); }); });
    registerControl(id, arrows);
    return arrows;
}

QCheckBox* ModelessConfigDialog::addCheckBox(int id, const QString& text, int* checked,
                                             std::function<void(int)> handler) {
    auto* box = new QCheckBox(text, this);
    connect(box, &QCheckBox::clicked, this,
            [this, checked, handler = std::move(handler)] { run([&] { handler(*checked); }); });
    registerControl(id, box);
    checks_.push_back({box, checked});
    return box;
}

QRadioButton* ModelessConfigDialog::addRadioButton(int id, const QString& text, int* group,
                                                   int position,
                                                   std::function<void(int position)> handler) {
    auto* button = new QRadioButton(text, this);
    connect(button, &QRadioButton::clicked, this,
            [this, group, handler = std::move(handler)] { run([&] { handler(*group); }); });
    registerControl(id, button);
    radios_.push_back({button, group, position});
    return button;
}

QComboBox* ModelessConfigDialog::addList(int id, std::function<void(int code)> handler) {
    auto* list = new QComboBox(this);
    connect(list, &QComboBox::activated, this,
            [this, list, handler = std::move(handler)](int index) {
                run([&] {
                    if (index >= 0) handler(list->itemData(index).toInt());
                });
            });
    registerControl(id, list);
    return list;
}

QPushButton* ModelessConfigDialog::addDoneButton(const QString& text) {
    auto* done = new QPushButton(text, this);
    done->setAutoDefault(false);
    connect(done, &QPushButton::clicked, this, [this] {
        settings::IniStore::Batch pass;
        updateData(true);
        accept();
    });
    registerControl(kDoneControlId, done);
    return done;
}

}  // namespace qv::ui
