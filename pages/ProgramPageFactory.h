#pragma once
// The pages the program's displays window makes: for every slot of the control bar the page
// class built for it, and for the slots whose class has not been built yet the placeholder
// page (ControlPageWidget), which shows the page's name and meters.
//
// A page that cannot be made (its constructor throws) makes make() return null; the displays
// window then ends the program.
//
// Making a page class (the page recipe; the dialog recipe is in mainframe/ChildWindowFactory.h):
//   1. Its logic in pages/ without Qt: derive from ControlBarPage (a ui::FormModel; SonarPage
//      for a page that changes sonar settings), declare the controls in the constructor
//      (addControl, addSpin, addIntegerBox, addList, setMeterTexts, setToolTips), and
//      implement loadSettings (fill the members, remember the values shown, set pushPending_)
//      and refresh (reload when a shown value differs from its copy, pushIfPending, and
//      showSignalMeters on pages with meters). Handlers are onCommitBox, onSpin, onClick,
//      onSelectItem, onCommitText and onEditText; they only change members and records: the
//      window reads the controls before and writes them after.
//   2. Its layout (ui/FormLayout.h): the groups, rows and labels around the control ids, in
//      PageLayouts.cpp or beside the page.
//   3. One row in kPageClasses of ProgramPageFactory.cpp; its slot leaves placeholderSlots().
// The example: the Nav File page, PropPageNavFileControl.{h,cpp} (model and navFileLayout)
// and its row {P::NavFile, navFilePage}. A page whose frame does more than the generic one
// still puts its controls on the form: the Disk page's DiskPageWidget draws its picture
// buttons (FormWidget's PictureMaker), runs the page while hidden and gives it its choosers.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "display/window/ControlPageFactory.h"
#include "pages/PageServices.h"

namespace qv {

class ProgramPageFactory final : public ControlPageFactory {
public:
    using Maker = std::function<std::unique_ptr<ControlPage>(const ControlPageArgs&, const ControlPageContext&)>;

    explicit ProgramPageFactory(const PageServices& services) : services_(services) {}

    std::unique_ptr<ControlPage> make(const ControlPageArgs& args, const ControlPageContext& context) override;

    // Whether a slot has its page class; the slots still on the placeholder page.
    static bool hasPageClass(ControlPageId id);
    static std::vector<ControlPageId> placeholderSlots();

    // Replaces how one slot's page is made (tests make a page constructor fail this way).
    void setMaker(ControlPageId id, Maker maker) { makers_[id] = std::move(maker); }

private:
    std::unique_ptr<ControlPage> makePlaceholder(const ControlPageArgs& args, const ControlPageContext& context);

    PageServices services_;
    std::map<ControlPageId, Maker> makers_;
};

}  // namespace qv
