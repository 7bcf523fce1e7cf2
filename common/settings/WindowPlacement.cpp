/*
 * Moves a window placement between memory and a settings section, one integer key per field; the
 * reader and the writer must spell each key alike, or a saved field would not be found again.
 */
#include "common/settings/WindowPlacement.h"

#include "common/settings/ProfileSection.h"

namespace qv::settings {

// Each key falls back to its own field of d, so a section with only some keys gives a mix of
// stored and default values.
WindowPlacementRecord readPlacement(ProfileSection& section, const WindowPlacementRecord& d) {
    WindowPlacementRecord r;
    r.flags = section.readInt("flags", d.flags);
    r.length = section.readInt("length", d.length);
    r.maxX = section.readInt("maxX", d.maxX);
    r.maxY = section.readInt("maxY", d.maxY);
    r.minX = section.readInt("minX", d.minX);
    r.minY = section.readInt("minY", d.minY);
    r.status = section.readInt("status", d.status);
    r.left = section.readInt("left", d.left);
    r.top = section.readInt("top", d.top);
    r.right = section.readInt("right", d.right);
    r.bottom = section.readInt("bottom", d.bottom);
    return r;
}

void writePlacement(ProfileSection& section, const WindowPlacementRecord& r) {
    section.writeInt("length", r.length);
    section.writeInt("flags", r.flags);
    section.writeInt("status", r.status);
    section.writeInt("maxX", r.maxX);
    section.writeInt("maxY", r.maxY);
    section.writeInt("minX", r.minX);
    section.writeInt("minY", r.minY);
    section.writeInt("left", r.left);
    section.writeInt("top", r.top);
    section.writeInt("right", r.right);
    section.writeInt("bottom", r.bottom);
}

}  // namespace qv::settings
