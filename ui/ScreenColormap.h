#pragma once
// Every native window of the program on the X screen's default colormap.
//
// Qt gives each program's windows a colormap of their own, even on the screen's default
// visual where it maps colours exactly as the default one does. A capture of the root window
// that reads the screen one colormap at a time (xwd, as operators and the demo take their
// screenshots) then reads all of a program's windows through the lowest of them, and the X
// server returns black for every part of that window another window covers: the displays,
// dialogs, menus and tool tips over the main window came out black though the screen showed
// them. On the default colormap a window is read with the screen itself.

namespace qv::ui {

// From now on, every window the application creates on the default visual takes the screen's
// default colormap before it is mapped; the windows it has already are changed at once. Once
// per application (later calls do nothing); nothing off X (the offscreen platform).
void useTheScreensColormap();

}  // namespace qv::ui
