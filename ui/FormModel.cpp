#include "ui/FormModel.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

namespace qv::ui {

void FormModel::refresh() {
    if (!listsFilled_ && !listsAtActivation_) {
        // A list can be filled only once its window exists, and only once per window.
        fillListsOnce();
        pushPending_ = true;
    }
    if (storedValuesChanged()) loadSettings();
    pushIfPending();
}

void FormModel::fillListsOnce() {
    if (listsFilled_) return;
    listsFilled_ = true;
    fillLists();
}

FormControl& FormModel::addControl(int id, ControlKind kind, std::string caption) {
    FormControl& c = controls_[id];
    c.kind = kind;
    c.text = std::move(caption);
    c.value = kind == ControlKind::List ? -1 : 0;
    return c;
}

FormControl& FormModel::addSpin(int id, int buddy) {
    FormControl& c = addControl(id, ControlKind::Spin);
    c.buddy = buddy;
    return c;
}

FormControl& FormModel::addIntegerBox(int id, int maxChars, bool digitsOnly) {
    FormControl& c = addControl(id, ControlKind::Box);
    c.integer = true;
    c.digitsOnly = digitsOnly;
    c.maxChars = maxChars;
    return c;
}

FormControl& FormModel::addRealBox(int id, double min, double max) {
    FormControl& c = addControl(id, ControlKind::Box);
    c.min = min;
    c.max = max;
    return c;
}

FormControl& FormModel::addSlider(int id, int min, int max) {
    FormControl& c = addControl(id, ControlKind::Slider);
    c.min = min;
    c.max = max;
    c.value = min;
    return c;
}

FormControl& FormModel::addList(int id, std::function<void(int)> chosen) {
    if (chosen) listChoices_[id] = std::move(chosen);
    return addControl(id, ControlKind::List);
}

FormControl& FormModel::member(int id) {
    auto it = controls_.find(id);
    assert(it != controls_.end());
    return it->second;
}

const FormControl* FormModel::find(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : &it->second;
}

void FormModel::enterText(int id, std::string text) {
    auto it = controls_.find(id);
    if (it != controls_.end()) it->second.text = std::move(text);
}

void FormModel::enterState(int id, int value) {
    auto it = controls_.find(id);
    if (it != controls_.end()) it->second.value = value;
}

void FormModel::enable(std::initializer_list<int> ids, bool enabled) {
    for (int id : ids) member(id).enabled = enabled;
}

void FormModel::show(std::initializer_list<int> ids, bool visible) {
    for (int id : ids) member(id).visible = visible;
}

void FormModel::bindText(int id, std::string& text) {
    texts_.emplace_back(id, &text);
}

void FormModel::bindState(int id, int& state) {
    states_.emplace_back(id, &state);
}

void FormModel::bindChoice(std::vector<int> ids, int& choice) {
    choices_.push_back({std::move(ids), &choice});
}

void FormModel::membersFromControls() {
    for (auto [id, text] : texts_) {
        if (const FormControl* c = find(id)) *text = c->text;
    }
    for (auto [id, state] : states_) {
        if (const FormControl* c = find(id)) *state = c->value != 0 ? 1 : 0;
    }
    for (const ChoiceBinding& b : choices_) {
        for (size_t i = 0; i < b.ids.size(); ++i) {
            const FormControl* c = find(b.ids[i]);
            if (c && c->value != 0) *b.member = static_cast<int>(i);
        }
    }
}

void FormModel::membersIntoControls() {
    for (auto [id, text] : texts_) enterText(id, *text);
    for (auto [id, state] : states_) enterState(id, *state != 0 ? 1 : 0);
    for (const ChoiceBinding& b : choices_) {
        if (*b.member < 0 || *b.member >= static_cast<int>(b.ids.size())) continue;
        for (size_t i = 0; i < b.ids.size(); ++i) enterState(b.ids[i], static_cast<int>(i) == *b.member ? 1 : 0);
    }
}

void FormModel::updateData(bool readControls) {
    if (readControls) {
        if (window_) window_->readControls();
        membersFromControls();
        return;
    }
    membersIntoControls();
    if (window_) window_->writeControls();
}

template <class Handler>
void FormModel::exchange(Handler&& handler) {
    updateData(true);
    handler();
    updateData(false);
}

void FormModel::pushIfPending() {
    if (!pushPending_) return;
    updateData(false);
    pushPending_ = false;
}

std::string FormModel::commitBox(int id, std::optional<double> value) {
    refusals_.erase(id);
    exchange([&] { onCommitBox(id, value); });
    // Text without a number never changes a value; the operator is told, not left guessing.
    if (!value) refuseEntry(id, kNotANumber);
    const FormControl* box = find(id);
    return box ? box->text : std::string();
}

void FormModel::spin(int id, int delta) {
    // A step puts a value of the box in force: what was said of a refused entry no longer holds.
    if (const FormControl* c = find(id); c && c->kind == ControlKind::Spin)
        refusals_.erase(c->buddy);
    exchange([&] { onSpin(id, delta); });
}

void FormModel::slide(int id, int position) {
    exchange([&] {
        // The slider stays where the operator put it until the model moves it.
        if (auto it = controls_.find(id); it != controls_.end()) it->second.value = position;
        onSlide(id, position);
    });
}

void FormModel::doubleClick(MouseButton button) {
    exchange([&] { onDoubleClick(button); });
}

void FormModel::click(int id) {
    exchange([&] { onClick(id); });
}

void FormModel::selectItem(int id, int index) {
    exchange([&] {
        // The list shows the item chosen until the model fills it again.
        if (auto it = controls_.find(id); it != controls_.end()) it->second.value = index;
        if (auto chosen = listChoices_.find(id); chosen != listChoices_.end()) chosen->second(index);
        else onSelectItem(id, index);
    });
}

void FormModel::commitText(int id) {
    exchange([&] { onCommitText(id); });
}

void FormModel::editText(int id) {
    exchange([&] { onEditText(id); });
}

void FormModel::activate() {
    if (listsAtActivation_) fillListsOnce();
    onActivate();
}

void FormModel::done() {
    updateData(true);
    onDone();
}

void FormModel::refuseEntry(int id, std::string why) {
    refusals_[id] = std::move(why);
}

void FormModel::refuseOutOfRange(int id, double min, double max) {
    char why[96];
    std::snprintf(why, sizeof why, "Outside %g to %g: the value in force is kept", min, max);
    refuseEntry(id, why);
}

std::optional<std::string> FormModel::refusal(int id) const {
    auto it = refusals_.find(id);
    if (it == refusals_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> FormModel::toolTip(int id) const {
    std::optional<std::string> tip = tableToolTip(id);
    if (auto refused = refusals_.find(id); refused != refusals_.end())
        return tip ? refused->second + "\n" + *tip : refused->second;
    return tip;
}

std::optional<std::string> FormModel::tableToolTip(int id) const {
    if (!toolTipsShown_) return std::nullopt;
    auto hasText = [this](int control) {
        return std::ranges::any_of(toolTips_, [control](const ToolTipText& t) { return t.id == control; });
    };
    // A spin button without a text of its own shows its box's.
    if (const FormControl* c = find(id);
        id != 0 && !hasText(id) && c && c->kind == ControlKind::Spin && hasText(c->buddy))
        return toolTipFor(toolTips_, c->buddy);
    return toolTipFor(toolTips_, id);
}

}  // namespace qv::ui
