#pragma once
// The command ids of Glimmark's main window (menu 136, the buttons and the picture buttons)
// and the table the menu is built from. Tests trigger commands by these ids.

#include <span>

namespace qv::glimmark {

enum GlimmarkCommand : int {
    CmdAbout = 16,
    CmdSaveButton = 1000,
    CmdDeleteButton = 1001,
    CmdZoomOut = 1029,
    CmdZoomIn = 1030,
    CmdOpenPicture = 1057,
    CmdSavePicture = 1058,
    CmdDeletePicture = 1059,
    CmdToolLength = 1060,
    CmdToolWidth = 1061,
    CmdToolArea = 1062,
    CmdToolHeight = 1063,
    CmdExit = 32774,
    CmdSave = 32775,
    CmdDelete = 32776,
    CmdTargetSettings = 32777,
    CmdNavigationOffsets = 32778,
    CmdTargetInformation = 32779,
    CmdMeasurements = 32780,
    CmdAsciiLogging = 32781,
    CmdNavigationOverrides = 32782,
    CmdOpen = 57601,
    CmdClose = 57602,
};

// Control ids of the main window that tests and later parts look up.
enum GlimmarkControl : int {
    CtlRemarks = 1076,
    CtlTagCombo = 1104,
    CtlTagLabel = 1105,
    CtlBottomLabel = 1065,
};

struct MenuEntry {
    const char* menu;  // "&File", "&Configure", "&View", "&Help"
    int command;       // 0: a separator
    const char* text;
};

std::span<const MenuEntry> glimmarkMenu();

struct PictureButtonEntry {
    int command;
    const char* caption;
    const char* bitmapName;  // the base name of its four pictures
};

std::span<const PictureButtonEntry> glimmarkPictureButtons();

}  // namespace qv::glimmark
