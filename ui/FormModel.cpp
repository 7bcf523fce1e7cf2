#include "ui/FormModel.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <limits>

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
    entryTaken(id);
    // The model's rule bounds the number, whatever the window read: a box of a window has no
    // range of its own that could cut a value short of what the model allows.
    if (const FormControl* box = find(id); box && value) {
        const auto [min, max] = entryRange(id);
        value = boundEntry(id, *value, min, max, box->integer);
    }
    exchange([&] { onCommitBox(id, value); });
    // Text without a number changes no value unless the model's rule says what it stored; the
    // operator is told either way, not left guessing.
    if (!value && !bounded_.contains(id)) refuseEntry(id, kNotANumber);
    const FormControl* box = find(id);
    return box ? box->text : std::string();
}

void FormModel::spin(int id, int delta) {
    // A step puts a value of the box in force: what was said of a refused entry no longer holds.
    if (const FormControl* c = find(id); c && c->kind == ControlKind::Spin) entryTaken(c->buddy);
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
    refusals_.erase(id);
    bounded_.erase(id);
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

void FormModel::entryTaken(int id) {
    refusals_.erase(id);
    bounded_.erase(id);
}

namespace {

// A bound as the operator would write it: whole numbers in full, others with six digits.
std::string printedBound(double value) {
    char text[40];
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%g", value);
    return text;
}

constexpr double kNoLowerBound = std::numeric_limits<double>::lowest();
constexpr double kNoUpperBound = std::numeric_limits<double>::max();

// "Outside 1 to 500", or the one side a range has.
std::string outside(double min, double max) {
    if (min <= kNoLowerBound) return "Above " + printedBound(max);
    if (max >= kNoUpperBound) return "Below " + printedBound(min);
    return "Outside " + printedBound(min) + " to " + printedBound(max);
}

}  // namespace

void FormModel::refuseOutOfRange(int id, double min, double max) {
    refuseEntry(id, outside(min, max) + ": the value in force is kept");
}

std::pair<double, double> FormModel::entryRange(int id) const {
    const FormControl* box = find(id);
    if (!box) return {kNoLowerBound, kNoUpperBound};
    return {box->min, box->max};
}

double FormModel::boundEntry(int id, double value, double min, double max, bool whole) {
    if (std::isnan(value)) return value;  // the handler's test for no number refuses it
    if (min > max) std::swap(min, max);
    if (whole) {
        // The bounds a whole number can take (a range may end between two).
        min = min <= kNoLowerBound ? min : std::ceil(min);
        max = max >= kNoUpperBound ? max : std::floor(max);
        if (min > max) max = min;
    }
    const double bounded = std::clamp(value, min, max);
    // A side without an end bounds only an infinity (an exponent beyond the doubles): the
    // handler's own rule speaks for it. A side with an end is named.
    const bool endless = value < min ? min <= kNoLowerBound : max >= kNoUpperBound;
    if (bounded != value && !endless) sayBounded(id, min, max, bounded);
    return whole ? std::round(bounded) : bounded;
}

void FormModel::sayBounded(int id, double min, double max, double setTo) {
    bounded_[id] = outside(min, max) + ": set to " + printedBound(setTo);
}

void FormModel::sayNotANumberSetTo(int id, double setTo) {
    bounded_[id] = "Not a number: set to " + printedBound(setTo);
}

std::optional<std::string> FormModel::refusal(int id) const {
    auto it = refusals_.find(id);
    if (it == refusals_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> FormModel::entryNote(int id) const {
    if (auto refused = refusals_.find(id); refused != refusals_.end()) return refused->second;
    if (auto bounded = bounded_.find(id); bounded != bounded_.end()) return bounded->second;
    return std::nullopt;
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
