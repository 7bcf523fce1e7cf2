#pragma once
// Which control-bar pages a system type has, what each is constructed with, and the order of
// the tabs. One table serves the display window's page creation and everything that asks
// which pages a type shows.

#include <string_view>
#include <vector>

#include "core/app/SystemType.h"
#include "display/window/ControlPageId.h"

namespace qv {

// What one page is constructed with beyond its owner.
struct ControlPageArgs {
    ControlPageId id = ControlPageId::Count;
    std::string_view title;   // the channel pages' given title, else the class's tab title
    int displayChannel = -1;  // channel pages; the single-channel image-capture page
    int viewChannel = -1;     // channel pages
    int navFileCount = 0;     // the navigation-file page: sub-bottom navigation files
    int playbackSpeed = 0;    // the Disk page: its playback speed and the speed's default
    bool recordFolderBrowse = false;  // the Disk page: the record-folder "Browse ..." button
};

struct ControlBarComposition {
    // Every page the type has, in the order they are made (the page table's order).
    std::vector<ControlPageArgs> pages;
    // The tabs, left to right; each is one of `pages`.
    std::vector<ControlPageId> tabs;
    // Whether page creation first marks the transmit controls available.
    bool transmitControlsAvailable = false;

    bool has(ControlPageId id) const;
    bool isTab(ControlPageId id) const;
    const ControlPageArgs* args(ControlPageId id) const;
};

// The composition of a system type. noSaveMode (the review mode of the survey/team edition)
// only changes which of the transmit and disk pages is a tab for that edition.
ControlBarComposition controlBarComposition(SystemType systemType, bool noSaveMode);

// The image-capture page of a system type, Count when it has none.
ControlPageId imageCapturePageFor(SystemType systemType);

}  // namespace qv
