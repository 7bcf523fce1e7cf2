#pragma once
// Where a form's controls sit (ui::FormWidget): groups side by side (a page) or one above the
// other (a dialog), each a column of rows of cells. A cell is one of the model's controls (by
// id) or a fixed label. The controls themselves, their kinds and captions are the model's
// (ui::FormModel); the layout only places them. Texts are views of literals or of static
// tables: a layout is read only while its window is built.

#include <string_view>
#include <vector>

namespace qv::ui {

struct LayoutCell {
    int id = 0;  // a control of the model; 0: the fixed label `text`
    std::string_view text = {};
    // The cell takes the row's spare width (a row without one ends in empty space).
    bool stretch = false;
};

struct LayoutGroup {
    int id = 0;              // a group control of the model (its title the model's); 0: fixed
    std::string_view title = {};  // the fixed title; empty with id 0: no frame
    std::vector<std::vector<LayoutCell>> rows = {};
    // The cells of the rows line up in columns (label, box, arrows, check box ...).
    bool grid = false;
    // On a page: the group stands under the one before it, in its column, rather than beside
    // it (a page wider than the window would hide its last columns).
    bool under = false;
};

struct FormLayout {
    std::vector<LayoutGroup> groups;
    // The groups one above the other (a dialog) rather than side by side (a page).
    bool stacked = false;
};

}  // namespace qv::ui
