#pragma once
// The frame of every modeless dialog built on a form (ui::FormModel in a ui::FormWidget): a
// child window of the main frame (opened and closed by its command, refreshed while visible,
// reloaded after Load Configuration) holding the form and "Done" (control 1):
// - refresh runs the model's refresh protocol (lists filled once, reload when a watched stored
//   value moved, pending members shown);
// - loadControls (the frame's reload) runs the model's loadSettings: the next refresh shows it;
// - Done takes the controls into the model, lets the model act (FormModel::done), tells the
//   owner (which clears the keep-open flag) and hides; Escape and the close box end the window
//   as Done does unless the window has a Cancel of its own (ChildWindow); the owner and the
//   placement are ChildWindow's. A window without "Done" has a close box instead.
// Done shows "Close this dialog"; every other control the model's tool tip. A double-click on
// the background (left or right button) goes to the model's onDoubleClick.
//
// User-interface thread only.

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ui/ChildWindow.h"
#include "ui/FormLayout.h"
#include "ui/FormModel.h"

class QPushButton;

namespace qv::ui {

class FormWidget;

class ModelessConfigDialog : public ChildWindow {
    Q_OBJECT
public:
    static constexpr const char* kDoneToolTip = "Close this dialog";

    struct Frame {
        std::string_view caption;    // the window title
        std::string_view className;  // the object name
        std::string_view doneText = "Done";  // empty: no "Done" button
    };

    ModelessConfigDialog(std::unique_ptr<FormModel> model, const FormLayout& layout, const Frame& frame,
                         QWidget* parent = nullptr);
    ~ModelessConfigDialog() override;

    void refresh() final;
    void loadControls() final;
    // "Done": the box being typed into commits, the model acts, the owner is told, the window
    // hides.
    void accept() override;

    FormModel& model() const { return *model_; }
    // The control with an id (Done is 1), or null.
    QWidget* control(int id) const;
    bool pushPending() const { return model_->pushPending(); }
    bool listsFilled() const { return model_->listsFilled(); }
    // The tool tip of a control id: none for 0.
    std::optional<std::string> toolTipText(int id) const;

    // Data exchange: true takes the controls into the model, false shows the model.
    void updateData(bool save) { model_->updateData(save); }

protected:
    // A double-click on the dialog's background goes to the model (hidden levels of controls).
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<FormModel> model_;
    FormWidget* form_ = nullptr;
    QPushButton* done_ = nullptr;
};

}  // namespace qv::ui
