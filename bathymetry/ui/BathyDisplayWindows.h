#pragma once
// The four bathymetry displays as the main frame holds them: per display a window (none while
// closed) and a keep-open flag. The frame's commands toggle them ("Bathymetry &Display",
// "Binned Data Display", "&Seafloor Display" and the angle uncertainty command), its periodic
// update and Load Configuration apply the display rule, and its destruction closes them all.
//
// Opening shows the window, then sets the display's open field in the bathymetry display
// record (so the processor starts making its lists); closing first clears the field, then
// destroys the window. The window's own close or "Done" only clears the keep-open flag; the
// next pass of the display rule ends it. User-interface thread only.

#include <array>
#include <memory>

#include "bathymetry/ui/BathyDisplayServices.h"

class QWidget;

namespace qv {

class BathyDisplayBase;

class BathyDisplayWindows {
public:
    // parent: the frame the windows belong to (may be null).
    BathyDisplayWindows(const BathyDisplayServices& services, QWidget* parent);
    ~BathyDisplayWindows();
    BathyDisplayWindows(const BathyDisplayWindows&) = delete;
    BathyDisplayWindows& operator=(const BathyDisplayWindows&) = delete;

    // The opening command: closes an open display, else opens it.
    void toggle(BathyDisplayKind kind);
    void open(BathyDisplayKind kind);
    void close(BathyDisplayKind kind);
    void closeAll();
    bool isOpen(BathyDisplayKind kind) const;
    bool keepOpen(BathyDisplayKind kind) const;
    BathyDisplayBase* window(BathyDisplayKind kind) const;

    // The display rule of the periodic update: an open display whose keep-open flag went is
    // closed; one that is kept open is painted while visible.
    void periodicUpdate();
    // The same after Load Configuration, painting without the visibility test.
    void afterLoadConfiguration();

private:
    struct Slot {
        std::unique_ptr<BathyDisplayBase> window;
        bool keepOpen = false;
    };
    void apply(bool onlyVisible);
    void setOpenField(BathyDisplayKind kind, bool open);
    Slot& slot(BathyDisplayKind kind) { return slots_[static_cast<size_t>(kind)]; }
    const Slot& slot(BathyDisplayKind kind) const { return slots_[static_cast<size_t>(kind)]; }

    BathyDisplayServices services_;
    QWidget* parent_;
    std::array<Slot, kBathyDisplayKinds> slots_;
};

}  // namespace qv
