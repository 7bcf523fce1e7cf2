#pragma once
// What every control-bar page and every modeless dialog does the same way, without its window:
// the controls by id (one text per value box, text box and printed text, one 0/1 state per
// check box or radio button, the items and selection of a list, the enabled and shown state
// and caption of each control), the tool tips per control id, the refresh protocol and the
// handler dispatch (read the controls, act, write the controls back).
//
// The window (FormExchange, in practice ui::FormWidget) moves the values between the widgets
// and the control map, as data exchange does: readControls takes the operator's entries (box
// and text-box texts, check and radio states), writeControls shows the map, rewriting only
// what differs, so that text typed into a box and not yet committed survives a refresh that
// only rewrites other controls. Enabled and shown states, captions and list contents are the
// controls' own: the window shows them after every call into the model. Before a window
// exists (and in tests that drive the model alone) the model only fills its map.
//
// A model that keeps its values in named members rather than in the map binds them (bindText,
// bindState, bindChoice): updateData(true) copies the map into them after the window read its
// widgets, updateData(false) copies them into the map before the window writes.
//
// The refresh protocol (refresh()'s default, the dialogs'): the lists are filled once, at the
// first refresh (a page fills them at its first activation instead, see listsAtActivation);
// the settings are loaded again when a watched stored value moved (storedValuesChanged); the
// pending write then shows the members. loadSettings fills the members and sets pushPending_.
//
// User-interface thread only. No toolkit types: the pages' and dialogs' logic is tested
// without a window.

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ui/ToolTips.h"

namespace qv::ui {

enum class ControlKind : uint8_t {
    Check,   // check box: value 0 or 1
    Radio,   // radio button: value 0 or 1
    Box,     // value box: text
    Spin,    // spin button beside a box (buddy)
    Text,    // text the model prints (meters, status lines)
    List,    // drop-down list: items, value the selected item (-1 none)
    Label,   // a label the model may retitle, grey or hide
    Group,   // a group box whose title the model may change
    Button,  // push button
    Edit,    // text box holding a name, not a number: commits on Enter or focus loss
    Slider,  // horizontal slider: value its position in min..max
};

struct FormControl {
    ControlKind kind = ControlKind::Text;
    std::string text;  // box, text box and text: what is shown; the others: the caption
    int value = 0;
    bool enabled = true;
    bool visible = true;
    std::vector<std::string> items;  // list
    // List: the code each item carries in the window (empty: its position).
    std::vector<int> itemCodes;
    // List: its selected item is also reported when its popup closes without a choice and when
    // it loses the focus, not only when the operator chooses one, but only when the operator
    // moved the selection away from the item the model selected: leaving the model's own item
    // reports nothing (it may stand in for a stored value the list cannot show).
    bool reportOnLeave = false;
    // List: what it says while no item is selected (empty: nothing).
    std::string placeholder;
    // List: shown open, every item in sight (a live log), at least this size in pixels.
    bool alwaysOpen = false;
    int openWidth = 0, openHeight = 0;
    int buddy = 0;  // spin: its value box
    // Value box: read as a whole number (else a real number): the number typed, decimal part
    // and exponent included, is rounded to the nearest whole one. Only digits can be typed.
    bool integer = false;
    bool digitsOnly = false;
    // Value box: its range, where the model's rule does not give another (FormModel::entryRange):
    // a number outside is bounded to it before the handler sees it, and the window says so;
    // slider: its positions (whole numbers).
    double min = std::numeric_limits<double>::lowest();
    double max = std::numeric_limits<double>::max();
    // Slider: the steps of an arrow key and of a click beside the thumb (0: the toolkit's).
    int lineStep = 0;
    int pageStep = 0;
    // Value box and text box: the most characters it holds (0: no limit of its own); a value
    // box that is full commits what was typed when one more character comes.
    int maxChars = 0;
    // Text: the operator may select it (a status line holding file names).
    bool selectable = false;
    // Text: long prose breaks into lines at the width of its row.
    bool wrap = false;
    // Text: shown whole where its row has room, else its two ends around an ellipsis (a path:
    // its folder and its own name), whole in its tool tip.
    bool elideMiddle = false;
    // Text box: several lines (a description); it reports no commit and no edit, its text is
    // read with the controls before every handler.
    bool multiLine = false;
};

// The model's window.
class FormExchange {
public:
    virtual ~FormExchange() = default;
    // The operator's entries into the map (FormModel::enterText, enterState).
    virtual void readControls() = 0;
    // The map into the widgets.
    virtual void writeControls() = 0;
};

class FormModel {
public:
    FormModel() = default;
    virtual ~FormModel() = default;
    FormModel(const FormModel&) = delete;
    FormModel& operator=(const FormModel&) = delete;

    // The window, or none.
    void attach(FormExchange* window) { window_ = window; }

    // Fills the members from the settings and sets the pending write.
    virtual void loadSettings() {}
    // The periodic refresh, only while the window is visible (the protocol above).
    virtual void refresh();
    bool pushPending() const { return pushPending_; }
    bool listsFilled() const { return listsFilled_; }

    // The handlers, as the window calls them; each reads the controls first and writes them
    // back last. commitBox gets the number read from the box's text (none: not a number),
    // bounds it to the box's range (entryRange; a whole-number box rounds it), hands it to the
    // handler and returns the box's text afterwards. spin gets the change as the
    // up-down control reports it: negative for the up arrow. selectItem gets the list's
    // selected item (-1 none).
    std::string commitBox(int id, std::optional<double> value);
    void spin(int id, int delta);
    // A slider moved by the operator to a position.
    void slide(int id, int position);
    // A double-click on the window's background (not on a control).
    enum class MouseButton : uint8_t { Left, Right };
    void doubleClick(MouseButton button);
    void click(int id);
    void selectItem(int id, int index);
    // A text box: committed (Enter or focus loss), or edited by the operator (every change).
    void commitText(int id);
    void editText(int id);
    // The window became visible to the operator (a page: its tab was chosen).
    void activate();
    // "Done": the controls are taken into the model, which acts before its window closes.
    void done();

    // The text of a control: its table entry, else "missing toolTip: <id>"; none for id 0. A
    // spin button without a text of its own shows its box's. A box whose last entry was
    // refused shows why first (also in a model that shows no tool tips otherwise).
    std::optional<std::string> toolTip(int id) const;

    // Why the last entry into a box or text box was refused (the value in force was kept), or
    // none. Set for text that holds no number and where the model refuses an entry; cleared by
    // the next entry it takes and by a step of its spin button.
    std::optional<std::string> refusal(int id) const;
    static constexpr const char* kNotANumber = "Not a number: the value in force is kept";
    // What the window shows beside or under a box until the next entry it takes: the refusal,
    // else to what the last entry was bounded; none when the last entry went in as typed.
    std::optional<std::string> entryNote(int id) const;

    // The controls.
    const std::map<int, FormControl>& controls() const { return controls_; }
    const FormControl* find(int id) const;
    // For the window's readControls.
    void enterText(int id, std::string text);
    void enterState(int id, int value);

    // Data exchange with the window: true reads the controls into the members, false writes
    // the members into the controls.
    void updateData(bool readControls);

protected:
    FormControl& addControl(int id, ControlKind kind, std::string caption = {});
    // A spin button beside its box; it shares the box's tool tip when it has none of its own.
    FormControl& addSpin(int id, int buddy);
    // A value box read as an integer; digitsOnly: only digits can be typed.
    FormControl& addIntegerBox(int id, int maxChars, bool digitsOnly = false);
    // A value box read as a real number, clamped to min..max.
    FormControl& addRealBox(int id, double min, double max);
    // Refuses the entry being committed into a box (from onCommitBox): the model keeps the
    // value in force, and `why` tells the operator (the box's tool tip).
    void refuseEntry(int id, std::string why);
    // The refusal of a number outside min..max.
    void refuseOutOfRange(int id, double min, double max);
    // A value for the box came through another control (its slider) and was taken: what was
    // said of the box's last entry no longer holds.
    void entryTaken(int id);
    // The range a box's number is bounded to before onCommitBox sees it: the control's min..max
    // unless the model's rule moves with its state (a limit that follows another value).
    virtual std::pair<double, double> entryRange(int id) const;
    // A number bounded by a model's own rule: min..max, rounded when `whole`; when it was
    // outside the window says to what it was set (until the box's next entry).
    double boundEntry(int id, double value, double min, double max, bool whole = false);
    // A number outside min..max that the model's rule set to another value (`setTo`): the
    // window says so, as boundEntry does.
    void sayBounded(int id, double min, double max, double setTo);
    // Text without a number that the model's rule stored as a value of its own (`setTo`), from
    // onCommitBox: the window says what was stored instead of saying the value was kept.
    void sayNotANumberSetTo(int id, double setTo);
    // A horizontal slider with the positions min..max.
    FormControl& addSlider(int id, int min, int max);
    // A list whose choice runs `chosen` with the item's position instead of onSelectItem.
    FormControl& addList(int id, std::function<void(int index)> chosen = {});
    // Must have been added.
    FormControl& member(int id);
    void setToolTips(std::span<const ToolTipText> table) { toolTips_ = table; }
    // A dialog that shows no tool tips at all (not even "missing toolTip").
    void withoutToolTips() { toolTipsShown_ = false; }
    void enable(std::initializer_list<int> ids, bool enabled);
    void show(std::initializer_list<int> ids, bool visible);

    // Named members exchanged with a control's text, a check box's state, and a radio group
    // (the member holds the checked button's position in `ids`, -1 none; a member naming no
    // button leaves the group as it is). They must outlive the model's window.
    void bindText(int id, std::string& member);
    void bindState(int id, int& member);
    void bindChoice(std::vector<int> ids, int& member);

    // The pending write: the members into the controls when loadSettings asked for it.
    void pushIfPending();
    // Lists are filled at the first activation rather than at the first refresh.
    void listsAtActivation() { listsAtActivation_ = true; }
    // Fills the lists the first time it is called.
    void fillListsOnce();

    // The dialogs' refresh: whether a stored value they watch differs from what they loaded.
    virtual bool storedValuesChanged() const { return false; }
    // Fills the lists (called once).
    virtual void fillLists() {}

    virtual void onCommitBox(int, std::optional<double>) {}
    virtual void onSpin(int, int) {}
    virtual void onSlide(int, int) {}
    virtual void onDoubleClick(MouseButton) {}
    virtual void onClick(int) {}
    virtual void onSelectItem(int, int) {}
    virtual void onCommitText(int) {}
    virtual void onEditText(int) {}
    virtual void onActivate() {}
    virtual void onDone() {}

    bool pushPending_ = false;

private:
    // Controls into members, the handler, members back into the controls: every operator
    // action runs between one exchange each way.
    template <class Handler>
    void exchange(Handler&& handler);

    struct ChoiceBinding {
        std::vector<int> ids;
        int* member;
    };
    std::optional<std::string> tableToolTip(int id) const;
    void membersFromControls();
    void membersIntoControls();

    FormExchange* window_ = nullptr;
    std::map<int, FormControl> controls_;
    std::map<int, std::function<void(int)>> listChoices_;
    std::map<int, std::string> refusals_;
    std::map<int, std::string> bounded_;
    std::span<const ToolTipText> toolTips_;
    std::vector<std::pair<int, std::string*>> texts_;
    std::vector<std::pair<int, int*>> states_;
    std::vector<ChoiceBinding> choices_;
    bool listsFilled_ = false;
    bool listsAtActivation_ = false;
    bool toolTipsShown_ = true;
};

}  // namespace qv::ui
