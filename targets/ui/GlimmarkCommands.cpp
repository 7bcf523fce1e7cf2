/*
 * Holds the constant tables that describe the main window's menu and its picture buttons, each
 * handed out as a read-only span.
 */
#include "targets/ui/GlimmarkCommands.h"

#include <array>

namespace qv::glimmark {

std::span<const MenuEntry> glimmarkMenu() {
    // Static, so the returned span stays valid after the call. The separator row has command 0 and
    // a null text: test the command before using the text. Keep the array size equal to the number
    // of rows, since a larger size would add rows of null pointers.
    static constexpr std::array<MenuEntry, 13> kMenu = {{
        {"&File", CmdOpen, "&Open"},
        {"&File", CmdClose, "&Close"},
        {"&File", CmdSave, "&Save"},
        {"&File", CmdDelete, "&Delete"},
        {"&File", 0, nullptr},
        {"&File", CmdExit, "E&xit"},
        {"&Configure", CmdTargetSettings, "&Target Settings"},
        {"&Configure", CmdAsciiLogging, "ASCII Logging"},
        {"&Configure", CmdNavigationOverrides, "Navigation &Overrides"},
        {"&View", CmdTargetInformation, "&Target Information"},
        {"&View", CmdMeasurements, "&Measurements"},
        {"&View", CmdNavigationOffsets, "&Navigation Offsets"},
        {"&Help", CmdAbout, "&About Glimmark..."},
    }};
    return kMenu;
}

std::span<const PictureButtonEntry> glimmarkPictureButtons() {
    // The picture buttons have ids apart from the menu's: Open is 1057 here and 57601 in the menu.
    static constexpr std::array<PictureButtonEntry, 9> kButtons = {{
        {CmdOpenPicture, "Open", "IDB_BITMAP_OPEN"},
        {CmdSavePicture, "Save", "IDB_BITMAP_SAVE"},
        {CmdDeletePicture, "Delete", "IDB_BITMAP_DELETE"},
        {CmdToolLength, "Length", "IDB_BITMAP_LENGTH"},
        {CmdToolWidth, "Width", "IDB_BITMAP_WIDTH"},
        {CmdToolArea, "Area", "IDB_BITMAP_AREA"},
        {CmdToolHeight, "Height", "IDB_BITMAP_HEIGHT"},
        {CmdZoomOut, "Zoom Out", "IDB_BITMAP_ZOOM_OUT"},
        {CmdZoomIn, "Zoom In", "IDB_BITMAP_ZOOM_IN"},
    }};
    return kButtons;
}

}  // namespace qv::glimmark
