#pragma once
// The artwork of the main frame: the toolbar buttons' images (a letter or a symbol on the
// button face, 16 by 15 pixels), the on and off images of the frequency buttons, and the
// frame's small icons.

#include <QIcon>

namespace qv {

// The image of a toolbar command.
QIcon toolbarIcon(int commandId);
// The frequency buttons' images by state: sub-bottom, low, high and very high frequency
// (the images 115/116, 113/114, 111/112, 109/110).
QIcon frequencyIcon(int slot, bool on);
// The frame's small icon: 447 for the survey edition, 104 for the others.
QIcon frameIcon(int resource);

}  // namespace qv
