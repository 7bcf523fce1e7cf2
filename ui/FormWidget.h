#pragma once
// The one window of every form model (ui::FormModel): the model's controls as widgets placed by
// a layout (ui::FormLayout). It moves the model's values to and from the widgets (the model's
// FormExchange), hands each widget's notification to the model's handler, shows the enabled
// and shown states, captions and list contents after every call into the model, and gives
// every control its tool tip. Each control widget carries its id (controlId property and
// object name; control(id) finds it). Becoming visible activates the model.
//
// The frames around it (the control bar's page, the modeless dialog) own the model; the
// widget goes before the model does. A frame whose buttons are pictures (the Disk page) draws
// them itself: its PictureMaker makes the button of a Button control, and the form wires it
// like its own. User-interface thread only.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/FormLayout.h"
#include "ui/FormModel.h"

class QAbstractButton;

namespace qv::ui {

class EntryNote;
class LeavingList;

class FormWidget final : public QWidget, private FormExchange {
public:
    // The button drawn for a Button control, or null for the form's own push button.
    using PictureMaker = std::function<QAbstractButton*(int id, const FormControl& control)>;

    FormWidget(FormModel& model, const FormLayout& layout, QWidget* parent = nullptr, PictureMaker pictures = {});
    ~FormWidget() override;

    FormModel& model() const { return model_; }
    // The widget of a control of the model, null for an id it does not have.
    QWidget* control(int id) const;
    // Enabled and shown states, captions, tool tips, list contents and selections; the frames
    // call it after they called into the model.
    void showControlStates();
    // Each handler runs inside one settings pass (the default). A frame whose handlers run
    // other modal windows and create files that later steps read (the start-up dialogs) turns
    // it off: every write then reaches its file when the call that makes it returns.
    void setHandlersInOnePass(bool onePass) { handlersInOnePass_ = onePass; }
    // Rows and groups closer together: a control-bar page has the room under the displays that
    // the main window leaves it, a band a few rows high at the window's first size.
    void tighten();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void readControls() override;
    void writeControls() override;
    QWidget* makeControl(int id, const FormControl& c);
    // The group's frame (or plain holder) with its rows, for the constructor to place.
    QWidget* addGroup(const LayoutGroup& group);
    // A control about to be greyed or hidden under the keyboard focus hands it to the form:
    // left to the toolkit, the focus would move on to the next control of the window (a value
    // box of another page or a toolbar, its text selected), where the operator's next keys
    // would change a value the operator never chose.
    void keepFocusFrom(QWidget* control);
    // Grows a dialog that a control shown since left too low for its rows.
    void fitWindowToControls();
    // Gives a dialog that its texts widened its size back once they are short again.
    void fitWindowToTexts();
    // The model's word on the last entry into a box or text box, beside it in the window.
    void showEntryNote(int id, QWidget* control);

    FormModel& model_;
    PictureMaker pictures_;
    bool handlersInOnePass_ = true;
    std::map<int, QWidget*> controls_;
    // The lists that report their selection on leaving; silenced before the window goes.
    std::vector<LeavingList*> leavingLists_;
    std::map<int, std::pair<std::vector<std::string>, std::vector<int>>> listItems_;
    // The notes of the text boxes (a value box keeps its own).
    std::map<int, QPointer<EntryNote>> notes_;
    // In one direction, the dialog's size before its texts grew it, and the size they grew
    // it to.
    struct TextRoom {
        bool tracking = false;
        int from = 0;
        int grownTo = 0;
    };
    TextRoom textWidth_, textHeight_;
};

}  // namespace qv::ui
