#pragma once
// The main frame's commands by id: each id has at most one handler and any number of menu
// items and toolbar buttons (QActions) that trigger it. An id without a handler is disabled
// wherever it appears; an update rule, where one is set, enables it only while the rule holds
// (re-evaluated on every periodic update and whenever a menu opens). Check marks are kept per
// id on every action of the id.
//
// User-interface thread only.

#include <QAction>
#include <QPointer>
#include <functional>
#include <map>
#include <vector>

namespace qv {

class FrameCommands {
public:
    using Handler = std::function<void()>;

    // Each id has one handler: a second one for the same id is a wiring fault (two parts of
    // the program would both answer the command) and throws std::logic_error.
    void setHandler(int id, Handler handler);
    // An extra condition for the command to be enabled.
    void setEnabledWhen(int id, std::function<bool()> rule);
    // Makes the id's items check marks.
    void setCheckable(int id);

    // A new action for a menu item or button of the command; owned by parent.
    QAction* addAction(int id, const QString& text, QObject* parent);

    // Runs the command as its menu item would: false when it has no handler or is disabled.
    bool trigger(int id);
    bool hasHandler(int id) const;
    bool isEnabled(int id) const;
    void setChecked(int id, bool checked);
    bool isChecked(int id) const;
    // The live actions of an id.
    std::vector<QAction*> actions(int id) const;
    // The ids with at least one live menu item or button, ascending.
    std::vector<int> idsWithActions() const;
    // Re-applies every command's enabled state.
    void updateEnabled();

private:
    struct Entry {
        Handler handler;
        std::function<bool()> rule;
        bool checkable = false;
        bool checked = false;
        std::vector<QPointer<QAction>> actions;
    };
    void apply(Entry& entry);

    std::map<int, Entry> entries_;
};

}  // namespace qv
