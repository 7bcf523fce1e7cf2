#pragma once
// The frame every modeless configuration dialog is built on: a child window of the main frame
// (opened and closed by its command, refreshed while visible, reloaded after Load
// Configuration) whose controls carry their control ids and are exchanged with the dialog's
// members as a whole:
// - loadControls (the dialog's) fills the members from the stored values and sets
//   pushPending; the next refresh pushes the members into the controls;
// - refresh fills the drop-down lists once (the window exists by then), reloads when a
//   watched stored value moved, then pushes pending members;
// - every control handler runs between updateData(true) (controls into members) and
//   updateData(false) (members into controls): value boxes commit on Enter and focus loss,
//   step arrows step the stored value, check boxes, radio groups and lists store at once.
// Each control shows its tool tip: "Close this dialog" for Done (id 1), the dialog's own text
// otherwise.
//
// User-interface thread only.

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/ChildWindow.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace qv::ui {

class StepArrows;
class ValueBox;

class ModelessConfigDialog : public ChildWindow {
    Q_OBJECT
public:
    static constexpr const char* kDoneToolTip = "Close this dialog";

    explicit ModelessConfigDialog(QWidget* parent = nullptr);

    void refresh() final;

    // The control with an id, or null.
    QWidget* control(int id) const;
    bool pushPending() const { return pushPending_; }
    bool listsFilled() const { return listsFilled_; }
    // The tool tip of a control id: none for 0.
    std::optional<std::string> toolTipText(int id) const;

    // Data exchange: true takes the controls into the members, false shows the members.
    void updateData(bool save);

protected:
    // The members were refilled: the next refresh shows them.
    void setPushPending() { pushPending_ = true; }
    // Whether a stored value the dialog watches differs from what it last loaded.
    virtual bool storedValuesChanged() const { return false; }
    // Fills the drop-down lists (called once, at the first refresh).
    virtual void fillLists() {}
    // The text of a control other than Done; none for a control without one.
    virtual std::optional<std::string> controlToolTip(int id) const = 0;

    // Controls, made with their id (object name and "controlId" property) and tool tip. The
    // handlers run between updateData(true) and updateData(false).
    using RealHandler = std::function<void(std::optional<double>)>;
    using IntegerHandler = std::function<void(std::optional<int64_t>)>;
    // A value box shown from (and read into) *text; handler gets the value read and clamped.
    ValueBox* addRealBox(int id, std::string* text, double min, double max, RealHandler handler);
    ValueBox* addIntegerBox(int id, std::string* text, int64_t min, int64_t max,
                            IntegerHandler handler);
    StepArrows* addStepArrows(int id, std::function<void(int delta)> handler);
    QCheckBox* addCheckBox(int id, const QString& text, int* checked,
                           std::function<void(int)> handler);
    // One radio button of a group whose member holds the checked button's position (-1: none).
    QRadioButton* addRadioButton(int id, const QString& text, int* group, int position,
                                 std::function<void(int position)> handler);
    // A fixed list; the handler gets the selected item's data (selection end, cancel, focus loss).
    QComboBox* addList(int id, std::function<void(int code)> handler);
    // Done (id 1): the owner clears the keep-open flag, then the window hides.
    QPushButton* addDoneButton(const QString& text);

private:
    struct TextBinding {
        ValueBox* box;
        std::string* member;
    };
    struct CheckBinding {
        QCheckBox* box;
        int* member;
    };
    struct RadioBinding {
        QRadioButton* button;
        int* member;
        int position;
    };
    void registerControl(int id, QWidget* widget);
    void run(const std::function<void()>& work);

    std::vector<std::pair<int, QWidget*>> controls_;
    std::vector<TextBinding> texts_;
    std::vector<CheckBinding> checks_;
    std::vector<RadioBinding> radios_;
    bool pushPending_ = false;
    bool listsFilled_ = false;
};

}  // namespace qv::ui
