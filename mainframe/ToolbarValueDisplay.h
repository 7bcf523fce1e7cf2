#pragma once
// The toolbar value display of the periodic update, without a window: the model's printer row
// (FrameTraits::printer) says what it does. It arranges the toolbars by the transmit state,
// prints into the value boxes every slot range, gain and TVG (and the manual speed and depth)
// that differs from what they show, greys the boxes of automatic gain and TVG, refreshes or
// closes the model's advanced sonar control and pulse calibration windows and keeps its menu
// extras current. So a range, gain or TVG changed on a page, in a dialog, by automatic TVG or
// by a loaded configuration shows within one update; a box is written only when its value
// changed since it was last shown, so a box the operator is typing in keeps the text until the
// value really changes.
//
// User-interface thread only.

#include "core/app/FrameTraits.h"
#include "mainframe/RangeLadders.h"

namespace qv {

class ActiveSurveySource;
class COkarn2App;
class DisplaySettings;
class GeneralSettings;
class QuickControls;
class SonarAccess;
class ToolbarView;

struct ToolbarValueServices {
    COkarn2App& app;
    // None: the slot ranges, the gain groups or the manual values are not printed.
    SonarAccess* sonar = nullptr;
    DisplaySettings* displaySettings = nullptr;
    GeneralSettings* general = nullptr;
    // The active survey whose range units the survey edition's boxes show.
    const ActiveSurveySource* surveys = nullptr;
};

class ToolbarValueDisplay {
public:
    // The steps of a printer that are the window's: its toolbars, child windows and menus.
    class Window {
    public:
        virtual ~Window() = default;
        virtual void arrangeToolbars(PrinterArrangement arrangement) = 0;
        virtual void refreshSonarModelWindows(const ToolbarPrinterRow& printer) = 0;
        // The installed-array selection item, where the model has one.
        virtual void updateArraySelectionItem(ArraySelectionItem where) = 0;
        virtual void trimBathymetryMenus() = 0;
    };

    ToolbarValueDisplay(ToolbarValueServices services, QuickControls& quick, ToolbarView& view, Window& window);

    // One update by the printer row; an inactive row does nothing.
    void update(const ToolbarPrinterRow& printer);

private:
    void printSlotRanges(SlotRanges ranges);
    void printGainGroups(GainGroups gains);
    void printGroup(GainSet set, int channel, bool third, int enableChannel = -1);
    void printManualValues();

    ToolbarValueServices services_;
    QuickControls& quick_;
    ToolbarView& view_;
    Window& window_;
};

}  // namespace qv
