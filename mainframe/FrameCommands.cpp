/*
 * Keeps one table entry per command id and brings the id's QActions in line with it. The setters
 * and addAction create a missing entry, change it and call apply, so handlers, rules and actions
 * can be registered in any order. A click on an action runs trigger, which tests the handler and
 * the rule afresh instead of relying on how the action last looked.
 */
#include "mainframe/FrameCommands.h"

#include <stdexcept>
#include <string>

namespace qv {

void FrameCommands::setHandler(int id, Handler handler) {
    Entry& e = entries_[id];
    // Throwing before the assignment leaves the first handler in place. An empty handler does not
    // count as one.
    if (e.handler) throw std::logic_error("command " + std::to_string(id) + " has two handlers");
    e.handler = std::move(handler);
    apply(e);
}

void FrameCommands::setEnabledWhen(int id, std::function<bool()> rule) {
    Entry& e = entries_[id];
    e.rule = std::move(rule);
    apply(e);
}

void FrameCommands::setCheckable(int id) {
    Entry& e = entries_[id];
    e.checkable = true;
    apply(e);
}

QAction* FrameCommands::addAction(int id, const QString& text, QObject* parent) {
    auto* action = new QAction(text, parent);
    action->setData(id);
    // The lambda keeps this, so the table has to outlive its actions; with the action as context,
    // the connection ends when the action is deleted.
    QObject::connect(action, &QAction::triggered, action, [this, id] { trigger(id); });
    Entry& e = entries_[id];
    e.actions.emplace_back(action);
    apply(e);
    return action;
}

bool FrameCommands::trigger(int id) {
    auto it = entries_.find(id);
    if (it == entries_.end() || !it->second.handler) return false;
    if (it->second.rule && !it->second.rule()) return false;
    // The handler may change the table (a command that adds an item): run a copy.
    Handler handler = it->second.handler;
    handler();
    return true;
}

bool FrameCommands::hasHandler(int id) const {
    auto it = entries_.find(id);
    return it != entries_.end() && it->second.handler;
}

bool FrameCommands::isEnabled(int id) const {
    auto it = entries_.find(id);
    if (it == entries_.end() || !it->second.handler) return false;
    return !it->second.rule || it->second.rule();
}

void FrameCommands::setChecked(int id, bool checked) {
    Entry& e = entries_[id];
    e.checked = checked;
    apply(e);
}

bool FrameCommands::isChecked(int id) const {
    auto it = entries_.find(id);
    return it != entries_.end() && it->second.checked;
}

std::vector<int> FrameCommands::idsWithActions() const {
    std::vector<int> ids;
    for (const auto& [id, entry] : entries_) {
        for (const QPointer<QAction>& action : entry.actions) {
            if (action) {
                ids.push_back(id);
                break;
            }
        }
    }
    return ids;
}

std::vector<QAction*> FrameCommands::actions(int id) const {
    std::vector<QAction*> out;
    auto it = entries_.find(id);
    if (it == entries_.end()) return out;
    for (const QPointer<QAction>& a : it->second.actions)
        if (a) out.push_back(a.data());
    return out;
}

void FrameCommands::updateEnabled() {
    for (auto& [id, e] : entries_) apply(e);
}

void FrameCommands::apply(Entry& e) {
    const bool enabled = e.handler && (!e.rule || e.rule());
    // Parents may delete actions at any time, which leaves null QPointers. Dropping them first
    // lets the loop below dereference unchecked.
    std::erase_if(e.actions, [](const QPointer<QAction>& a) { return a.isNull(); });
    for (const QPointer<QAction>& a : e.actions) {
        a->setEnabled(enabled);
        if (e.checkable) {
            a->setCheckable(true);
            // setChecked emits toggled, not triggered, so restoring the mark does not run the
            // handler.
            a->setChecked(e.checked);
        }
    }
}

}  // namespace qv
