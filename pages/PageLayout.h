#pragma once
// Where a page's controls sit: groups side by side, each a column of rows of cells. A cell is
// one of the page's controls (by id) or a fixed label. The controls themselves, their kinds
// and captions are the page's (ControlBarPage); the layout only places them.

#include <string_view>
#include <vector>

namespace qv {

struct LayoutCell {
    int id = 0;               // a control of the page; 0: the fixed label `text`
    std::string_view text;
};

struct LayoutGroup {
    int id = 0;               // a group control of the page (its title the page's); 0: fixed
    std::string_view title;   // the fixed title; empty with id 0: no frame
    std::vector<std::vector<LayoutCell>> rows;
};

struct PageLayout {
    std::vector<LayoutGroup> groups;
};

// The layouts of the page classes built with the generic page window.
const PageLayout& transmitLayout();
const PageLayout& transmitMPLayout();
const PageLayout& transmitVYRLayout();
const PageLayout& transmitMardisDFLayout();
const PageLayout& transmitMardisLayout();
const PageLayout& transmitMardisCLayout();
const PageLayout& transmitDashelMPLayout();
const PageLayout& receiveLayout();
const PageLayout& receiveCLayout();
const PageLayout& displayLayout();
const PageLayout& displaySSLayout();
const PageLayout& displayVYRLayout();
const PageLayout& displaySBLayout();
const PageLayout& displaySBPPLayout();

}  // namespace qv
