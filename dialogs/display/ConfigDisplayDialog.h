#pragma once
// The display configuration dialog ("Configure Displays") of one class of the table: its
// controls built from the class's row, each routed to ConfigDisplay. setOwner gives it the
// display document of the owner's displays window, when there is one.

#include <functional>
#include <vector>

#include "dialogs/display/ConfigDisplay.h"
#include "ui/ModelessConfigDialog.h"

class QComboBox;

namespace qv {

class ConfigDisplayDialog final : public ui::ModelessConfigDialog {
    Q_OBJECT
public:
    // document: the display document of the owner's displays window, asked at setOwner.
    ConfigDisplayDialog(const DisplayDialogSpec& spec, DisplayDialogServices services,
                        std::function<CSubBottomData*()> document, QWidget* parent = nullptr);

    void setOwner(ui::ChildWindowOwner* owner) override;
    void loadControls() override;

    const DisplayDialogSpec& spec() const { return model_.spec(); }
    ConfigDisplay& model() { return model_; }

protected:
    bool storedValuesChanged() const override { return model_.changed(); }
    void fillLists() override;
    std::optional<std::string> controlToolTip(int id) const override;

private:
    void build();

    ConfigDisplay model_;
    std::function<CSubBottomData*()> document_;
    std::vector<ToolTipText> toolTips_;
    std::vector<std::pair<size_t, QComboBox*>> lists_;  // group, list
};

}  // namespace qv
