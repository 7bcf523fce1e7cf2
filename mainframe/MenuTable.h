#pragma once
// The main frame's menus, one menu bar per frame resource of the system-type table. Every bar
// is cut from one template: "&File", "&View" (with "&Controls" third and the floating
// readouts), "&Configuration" (the modeless configuration windows, with the sonar set-up
// pop-up), "&Bathymetry" where the resource has bathymetry commands, and "&Help". A resource
// lists the commands its menus carry; the template keeps their order, drops what the resource
// does not carry, empty pop-ups and stray separators, and turns a pop-up left with one item
// into that item where the template says so.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct MenuNode {
    static constexpr int kSeparator = 0;
    static constexpr int kPopup = -1;

    int id = kSeparator;  // the command id; kSeparator or kPopup otherwise
    std::string text;
    std::vector<MenuNode> children;  // a pop-up's items

    bool isSeparator() const { return id == kSeparator; }
    bool isPopup() const { return id == kPopup; }
};

struct MenuSpec {
    std::string title;
    std::vector<MenuNode> items;
};

// The menu bar of a frame resource; empty for a resource the table does not know.
std::vector<MenuSpec> menuBarFor(int frameResource);

}  // namespace qv
