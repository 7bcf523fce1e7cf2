/*
 * Registers the navigation dialogs with the child window factory from one table. Each table row
 * pairs a child-window row with a model maker, a layout function and a frame kind; the installer
 * turns the kind into a button caption and a window class. The models are made later, when the
 * factory calls the stored maker, so what the makers capture has to outlive the installation.
 */
#include "dialogs/navigation/NavigationDialogsInstall.h"

#include <QKeyEvent>
#include <memory>

#include "dialogs/navigation/LaybackConfiguration.h"
#include "dialogs/navigation/NavOffsetsConfig.h"
#include "dialogs/navigation/NavigationWindows.h"
#include "mainframe/ChildWindowFactory.h"

namespace qv {
namespace {

// The cable counter readout: no "Done"; Enter ends it as the close box does (the owner clears
// its flag), and the frame's reload after Load Configuration reprints the values.
class CableCounterWindow final : public ui::ModelessConfigDialog {
public:
    using ModelessConfigDialog::ModelessConfigDialog;

    void updateText() override { loadControls(); }

protected:
    // Handles Return and the keypad's Enter here, since this window has no button to take them;
    // other keys go on to the base class.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            accept();
            return;
        }
        ModelessConfigDialog::keyPressEvent(event);
    }
};

// "Navigation Sources": it has a close box, and its Cancel (the close box, Escape) only hides
// it; the window stays open (hidden) until its command closes it. It changes no setting.
class NavigationSourcesWindow final : public ui::ModelessConfigDialog {
public:
    NavigationSourcesWindow(std::unique_ptr<ui::FormModel> model, const ui::FormLayout& layout, const Frame& frame,
                            QWidget* parent)
        : ModelessConfigDialog(std::move(model), layout, frame, parent) {
        setCloseBox(true);
    }

protected:
    void cancel() override { hideKeepingOpen(); }
};

// Dialog and Sources get a "Done" button, NoDone and Readout get none. Readout and Sources also
// select a window class of their own.
enum class Frame { Dialog, NoDone, Readout, Sources };

struct DialogRow {
    ChildRow row;
    Frame frame;
    std::unique_ptr<ui::FormModel> (*model)(const NavigationDialogServices&);
    ui::FormLayout (*layout)();
};

// Gives the model constructors one common signature, so that they fit the plain function pointer
// in DialogRow.
template <class Model>
std::unique_ptr<ui::FormModel> make(const NavigationDialogServices& services) {
    return std::make_unique<Model>(services);
}

// Needs static storage, because the makers plugged into the factory keep references to these rows.
// The sources model takes no services, hence its own lambda, which captures nothing and so
// converts to the function pointer.
const DialogRow kDialogs[] = {
    {ChildRow::NavOffsetsConfig, Frame::Dialog, make<CNavOffsetsConfig>, navOffsetsLayout},
    {ChildRow::HeaveSensorOffsets, Frame::Dialog, make<HeaveSensorOffsets>,
     heaveSensorOffsetsLayout},
    {ChildRow::VKRSensorOffsets, Frame::Dialog, make<VKRSensorOffsets>, vkrSensorOffsetsLayout},
    {ChildRow::LaybackConfiguration, Frame::Dialog, make<LaybackConfiguration>, laybackLayout},
    {ChildRow::NavigationSourceConfiguration, Frame::Sources,
     [](const NavigationDialogServices&) -> std::unique_ptr<ui::FormModel> {
         return std::make_unique<NavigationSourceConfiguration>();
     },
     navigationSourcesLayout},
    {ChildRow::ConfigMotionTolerance, Frame::NoDone, make<ConfigMotionTolerance>,
     motionToleranceLayout},
    {ChildRow::CableCounter, Frame::Readout, make<CableCounter1>, cableCounterLayout},
};

}  // namespace

void installNavigationDialogs(ChildWindowFactory& factory, NavigationDialogServices services) {
    // The makers share this copy after the call returns. It holds references, so the navigation
    // input, the general settings and the survey source must outlive every use of the makers.
    auto shared = std::make_shared<NavigationDialogServices>(std::move(services));
    for (const DialogRow& dialog : kDialogs) {
        auto model = [shared, &dialog](const ChildWindowRequest&) { return dialog.model(*shared); };
        const bool done = dialog.frame == Frame::Dialog || dialog.frame == Frame::Sources;
        const FormFrame frame{done ? "Done" : ""};
        if (dialog.frame == Frame::Readout)
            factory.plugForm<CableCounterWindow>(dialog.row, model, dialog.layout, frame);
        else if (dialog.frame == Frame::Sources)
            factory.plugForm<NavigationSourcesWindow>(dialog.row, model, dialog.layout, frame);
        else
            factory.plugForm(dialog.row, model, dialog.layout, frame);
    }
}

}  // namespace qv
