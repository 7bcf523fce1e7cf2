#pragma once
// A window's placement as the programs store it: the fields of the system's window placement
// record, one key each in the window's settings section ("length", "flags", "status", "minX",
// "minY", "maxX", "maxY", "left", "top", "right", "bottom"), written as decimal text and read
// as "%i" numbers (a value that does not parse gives the default).

#include <cstdint>

namespace qv::settings {

class ProfileSection;

struct WindowPlacementRecord {
    static constexpr int32_t kStatusNormal = 1;
    static constexpr int32_t kStatusMinimised = 2;
    static constexpr int32_t kStatusMaximised = 3;

    int32_t length = 44;
    int32_t flags = 0;
    int32_t status = kStatusNormal;  // the show command
    int32_t minX = -1, minY = -1;
    int32_t maxX = -1, maxY = -1;
    int32_t left = -1, top = -1, right = -1, bottom = -1;  // the normal rectangle

    // A saved rectangle that can be applied (not empty in either direction).
    bool hasRectangle() const { return left != right && top != bottom; }
    bool operator==(const WindowPlacementRecord&) const = default;
};

WindowPlacementRecord readPlacement(ProfileSection& section, const WindowPlacementRecord& defaults = {});
void writePlacement(ProfileSection& section, const WindowPlacementRecord& record);

}  // namespace qv::settings
