#pragma once
// The main window's placement, section [MainPosition] of ".\target.ini": the normal
// rectangle, the minimised and maximised positions and the show state, as the window last
// had them. The window maps them onto its own geometry.

#include <cstdint>
#include <string_view>

namespace qv::glimmark {

struct MainPosition {
    // Show states kept in "status".
    static constexpr int32_t kShowNormal = 1;
    static constexpr int32_t kShowMinimized = 2;
    static constexpr int32_t kShowMaximized = 3;

    int32_t length = 44;
    int32_t flags = 0;
    int32_t status = kShowNormal;
    int32_t maxX = -1;
    int32_t maxY = -1;
    int32_t minX = -1;
    int32_t minY = -1;
    int32_t left = -1;
    int32_t top = -1;
    int32_t right = -1;
    int32_t bottom = -1;

    // A placement is applied only when its normal rectangle is not empty.
    bool hasRectangle() const { return top != bottom && right != left; }

    void load(std::string_view iniPath);
    bool save(std::string_view iniPath) const;
};

}  // namespace qv::glimmark
