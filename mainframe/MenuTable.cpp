#include "mainframe/MenuTable.h"

#include <algorithm>
#include <array>

namespace qv {

namespace {

// One entry of the template: an item, a separator, or a pop-up with the items that follow up
// to its end marker.
struct TemplateEntry {
    enum Kind { Item, Separator, Popup, PopupEnd, Menu };
    Kind kind;
    int id = 0;
    std::string_view text;
    bool collapseSingle = false;  // a pop-up left with one item becomes that item, with this text
};

using E = TemplateEntry;

// clang-format off
constexpr TemplateEntry kTemplate[] = {
    {E::Menu, 0, "&File"},
    {E::Item, 1031, "&Load Configuration ..."},
    {E::Item, 1032, "&Save Configuration"},
    {E::Separator, 0, {}},
    {E::Item, 32960, "E&xit"},
    {E::Item, 57665, "E&xit / Save Settings"},
    {E::Item, 1033, "Exit / &Don't Save Settings"},

    {E::Menu, 0, "&View"},
    {E::Item, 59392, "&Toolbar"},
    {E::Item, 59393, "&Status Bar"},
    {E::Item, 32852, "&Controls"},
    {E::Item, 32878, "&Connection Information"},
    {E::Item, 32907, "Auxiliary &Sensors"},
    {E::Item, 32840, "&Diagnostic Information"},
    {E::Separator, 0, {}},
    {E::Item, 32864, "Cable Counter"},
    {E::Item, 32865, "&Altitude"},
    {E::Item, 32984, "&Ice Clearance"},
    {E::Item, 32875, "&Depth"},
    {E::Item, 32887, "Ice Draft"},
    {E::Item, 32895, "&Water Depth"},
    {E::Item, 32876, "&Pitch/Roll"},
    {E::Separator, 0, {}},
    {E::Item, 32985, "&Low Frequency Sidescan Waterfall"},
    {E::Item, 32981, "&High Frequency Sidescan Waterfall"},
    {E::Item, 32982, "&Very High Frequency Sidescan Waterfall"},
    {E::Item, 32983, "&Motion Tolerant Sidescan Waterfall"},
    {E::Item, 32987, "&Sub-Bottom Waterfall"},
    {E::Separator, 0, {}},
    {E::Item, 32834, "&Reset"},

    {E::Menu, 0, "&Configuration"},
    {E::Item, 32776, "&Display"},
    {E::Item, 32869, "&Record"},
    {E::Item, 32833, "&Printer"},
    {E::Item, 32778, "&NMEA Navigation"},
    {E::Item, 32874, "Navigation O&utputs"},
    {E::Item, 32848, "Navigation &Offsets"},
    {E::Item, 32888, "Sensor Placement"},
    {E::Item, 32868, "&Layback"},
    {E::Popup, 0, "Sonar &Setup"},
    {E::Item, 32926, "&Ports"},
    {E::Item, 32962, "&Heave Sensor"},
    {E::Item, 32963, "&One PPS"},
    {E::Item, 32925, "Hydrophone &Selection"},
    {E::PopupEnd, 0, {}},
    {E::Item, 32836, "Net&work"},
    {E::Item, 32867, "&Serial Ports"},
    {E::Item, 32866, "&Alerts"},
    {E::Item, 32853, "Quorvane Apps"},
    {E::Item, 32923, "S&ystem Time Set"},
    {E::Item, 32835, "&Trigger"},
    {E::Item, 32957, "&Heave Sensor Offsets"},
    {E::Item, 32951, "&Multipulse"},
    {E::Item, 32956, "Reflection &Coefficient"},
    {E::Item, 32967, "MotionTolerant Control"},
    {E::Separator, 0, {}},
    {E::Popup, 0, "&Image Capture", true},
    {E::Item, 32930, "Sub-&Bottom"},
    {E::Item, 32991, "Sub-Bottom &0"},
    {E::Item, 32992, "Sub-Bottom &1"},
    {E::Item, 32933, "Sidescan &Low"},
    {E::Item, 32932, "Sidescan &High"},
    {E::Item, 32988, "Sidescan &Very High"},
    {E::Item, 32990, "&Motion Tolerant Sidescan"},
    {E::PopupEnd, 0, {}},
    {E::Item, 32943, "&Image Capture"},
    {E::Separator, 0, {}},
    {E::Item, 32773, "&Advanced Sonar Controls"},
    {E::Item, 32815, "&Advanced Sonar Controls"},
    {E::Item, 32849, "&Advanced Sonar Controls"},
    {E::Item, 32860, "External Device Controls"},
    {E::Item, 32772, "&MultiPulse Calibration"},

    {E::Menu, 0, "&Bathymetry"},
    {E::Item, 32893, "Basic &Controls"},
    {E::Item, 32903, "&Advanced Controls"},
    {E::Item, 32894, "&Engineering Controls"},
    {E::Separator, 0, {}},
    {E::Item, 32896, "Bathymetry &Display"},
    {E::Item, 32911, "Binned Data Display"},
    {E::Item, 32912, "&Seafloor Display"},

    {E::Menu, 0, "&Help"},
    {E::Item, 57664, "&About Quorvane..."},
};

// Every menu carries these, the survey edition's File menu aside.
constexpr int kCommon[] = {59392, 59393, 32852, 32834, 57664};
constexpr int kFileCommands[] = {1031, 1032, 57665, 1033};
constexpr int kSurveyFileCommands[] = {32960};

// The commands each frame resource's menus carry besides the common ones, from the systems
// types that load it.
struct ResourceMenu {
    int resource;
    bool surveyFile;  // "E&xit" only: no configuration load or save
    std::span<const int> commands;
    std::span<const std::pair<int, std::string_view>> texts;  // texts other than the template's
};

constexpr int k147[] = {32772, 32773, 32776, 32778, 32833, 32836, 32840, 32848, 32853, 32860, 32864, 32865, 32866, 32867, 32868, 32869, 32874, 32875, 32876, 32878, 32923, 32926, 32943};
constexpr int k148[] = {32776, 32778, 32833, 32835, 32836, 32840, 32853, 32864, 32865, 32866, 32867, 32868, 32869, 32874, 32875, 32876, 32878, 32926, 32930, 32951, 32956, 32957, 32962};
constexpr int k155[] = {32776, 32778, 32833, 32835, 32836, 32840, 32853, 32860, 32864, 32865, 32866, 32867, 32868, 32869, 32874, 32875, 32876, 32878, 32925, 32926, 32951, 32956, 32957, 32991, 32992};
constexpr int k170[] = {32776, 32778, 32815, 32833, 32835, 32836, 32840, 32848, 32853, 32860, 32864, 32865, 32866, 32867, 32868, 32869, 32874, 32875, 32876, 32878, 32923, 32926, 32932, 32933, 32962, 32963};
constexpr int k172[] = {32776, 32833, 32836, 32840, 32853, 32864, 32865, 32866, 32868, 32869, 32875, 32876, 32878, 32930, 32951, 32956};
constexpr int k174[] = {32776, 32778, 32833, 32835, 32836, 32840, 32853, 32864, 32865, 32866, 32867, 32868, 32869, 32874, 32875, 32876, 32878, 32925, 32926, 32930, 32951, 32956, 32957, 32962, 32963};
constexpr int k179[] = {32776, 32833, 32848, 32853, 32865, 32868, 32869, 32875, 32876, 32932, 32933};
constexpr int k182[] = {32776, 32778, 32815, 32833, 32835, 32836, 32840, 32848, 32853, 32860, 32864, 32865, 32866, 32867, 32868, 32869, 32874, 32875, 32876, 32878, 32923, 32926, 32932, 32933};
constexpr int k289[] = {32776, 32778, 32833, 32835, 32836, 32840, 32848, 32849, 32853, 32860, 32864, 32865, 32866, 32867, 32868, 32869, 32875, 32876, 32878, 32923, 32926, 32943};
constexpr int k301[] = {32772, 32776, 32778, 32815, 32833, 32835, 32836, 32840, 32848, 32853, 32860, 32864, 32865, 32866, 32867, 32868, 32869, 32874, 32875, 32876, 32878, 32923, 32926, 32932, 32933};
constexpr int k334[] = {32776, 32836, 32840, 32849, 32869, 32875, 32887, 32888, 32895, 32923, 32943, 32984};
constexpr int k363[] = {32772, 32776, 32778, 32815, 32833, 32835, 32836, 32840, 32848, 32853, 32860, 32864, 32865, 32866, 32867, 32868, 32869, 32874, 32875, 32876, 32878, 32923, 32926, 32932, 32933, 32962, 32963};
constexpr int k365[] = {32772, 32776, 32778, 32815, 32833, 32835, 32836, 32840, 32848, 32853, 32860, 32864, 32865, 32866, 32867, 32868, 32869, 32874, 32875, 32876, 32878, 32923, 32926, 32932, 32933};
constexpr int k379[] = {32778, 32836, 32840, 32867, 32875, 32876, 32878, 32923, 32926, 32962, 32963};
constexpr int k385[] = {32772, 32776, 32836, 32840, 32849, 32853, 32865, 32866, 32869, 32874, 32875, 32876, 32878, 32893, 32894, 32896, 32903, 32907, 32911, 32912, 32923, 32926, 32943, 32962, 32963, 32967, 32983};
constexpr int k395[] = {32776, 32836, 32840, 32849, 32853, 32865, 32866, 32869, 32874, 32875, 32876, 32878, 32893, 32894, 32896, 32903, 32907, 32911, 32912, 32923, 32926, 32943, 32962, 32963, 32967, 32983};
constexpr int k406[] = {32776, 32815, 32835, 32836, 32840, 32853, 32865, 32866, 32869, 32874, 32875, 32876, 32878, 32893, 32894, 32896, 32903, 32907, 32911, 32912, 32923, 32926, 32932, 32933, 32962, 32963, 32967, 32983};
constexpr int k407[] = {32776, 32815, 32835, 32836, 32840, 32853, 32865, 32866, 32869, 32874, 32875, 32876, 32878, 32893, 32894, 32896, 32903, 32907, 32911, 32912, 32923, 32926, 32930, 32932, 32933, 32962, 32963, 32967, 32981, 32982, 32983, 32985, 32987, 32988, 32990};
constexpr int k418[] = {32776, 32815, 32835, 32836, 32840, 32853, 32865, 32866, 32869, 32874, 32875, 32876, 32878, 32893, 32894, 32896, 32903, 32907, 32911, 32912, 32923, 32925, 32926, 32932, 32933, 32962, 32963, 32967, 32983};
constexpr int k436[] = {32815, 32835, 32836, 32840, 32869, 32878, 32893, 32894, 32903, 32907, 32925, 32926, 32962, 32963};
constexpr int k438[] = {32776, 32815, 32835, 32836, 32840, 32853, 32865, 32866, 32867, 32869, 32874, 32875, 32876, 32878, 32893, 32894, 32903, 32907, 32911, 32912, 32923, 32932, 32933};
constexpr int k440[] = {32776, 32815, 32835, 32836, 32840, 32865, 32866, 32869, 32875, 32876, 32878, 32893, 32894, 32896, 32903, 32907, 32911, 32912, 32923, 32926, 32962, 32963};
constexpr int k447[] = {32776, 32778, 32840, 32860, 32864, 32865, 32866, 32867, 32868, 32869, 32875, 32876, 32878, 32926};
constexpr int k488[] = {32776, 32778, 32815, 32835, 32836, 32840, 32848, 32853, 32860, 32864, 32865, 32866, 32867, 32868, 32869, 32874, 32875, 32876, 32878, 32923, 32926};
constexpr int k493[] = {32776, 32778, 32815, 32835, 32836, 32840, 32848, 32853, 32860, 32864, 32865, 32866, 32867, 32868, 32869, 32874, 32875, 32876, 32878, 32923, 32926, 32930, 32932, 32933, 32956, 32962, 32963, 32981, 32982, 32985, 32987, 32988};
constexpr int k498[] = {32776, 32778, 32815, 32835, 32836, 32840, 32848, 32853, 32860, 32864, 32865, 32866, 32867, 32868, 32869, 32874, 32875, 32876, 32878, 32893, 32894, 32896, 32903, 32907, 32911, 32912, 32923, 32926, 32930, 32932, 32933, 32956, 32962, 32963, 32967, 32981, 32982, 32983, 32985, 32987, 32988, 32990};
constexpr int k1671[] = {32776, 32778, 32833, 32835, 32836, 32840, 32853, 32864, 32865, 32866, 32867, 32868, 32869, 32874, 32875, 32876, 32878, 32926, 32957, 32962, 32963, 32991, 32992};
constexpr int k1683[] = {32776, 32778, 32833, 32836, 32840, 32864, 32865, 32866, 32867, 32868, 32869, 32874, 32875, 32876, 32878, 32957, 32991, 32992};
constexpr int k1684[] = {32776, 32778, 32815, 32835, 32836, 32840, 32848, 32853, 32860, 32864, 32865, 32866, 32867, 32868, 32869, 32874, 32875, 32876, 32878, 32893, 32894, 32896, 32903, 32907, 32911, 32912, 32923, 32926, 32930, 32932, 32933, 32956, 32962, 32963, 32967, 32981, 32982, 32983, 32985, 32987, 32988, 32990};

// The vehicle's three frequencies choose a frequency, not a hydrophone array.
constexpr std::pair<int, std::string_view> kVehicleTexts[] = {{32925, "&Frequency Selection"}};

constexpr ResourceMenu kResources[] = {
    {147, false, k147, {}},   {148, false, k148, {}},   {155, false, k155, {}},
    {170, false, k170, {}},   {172, false, k172, {}},   {174, false, k174, {}},
    {179, false, k179, {}},   {182, false, k182, {}},   {289, false, k289, {}},
    {301, false, k301, {}},   {334, false, k334, {}},   {363, false, k363, {}},
    {365, false, k365, {}},   {379, false, k379, {}},   {385, false, k385, {}},
    {395, false, k395, {}},   {406, false, k406, {}},   {407, false, k407, {}},
    {418, false, k418, {}},   {436, false, k436, kVehicleTexts},
    {438, false, k438, {}},   {440, false, k440, {}},   {447, true, k447, {}},
    {488, false, k488, {}},   {493, false, k493, {}},   {498, false, k498, {}},
    {1671, false, k1671, {}}, {1683, false, k1683, {}}, {1684, false, k1684, {}},
};
// clang-format on

const ResourceMenu* findResource(int resource) {
    for (const ResourceMenu& r : kResources)
        if (r.resource == resource) return &r;
    return nullptr;
}

bool carries(const ResourceMenu& r, int id) {
    const auto has = [id](std::span<const int> ids) { return std::ranges::find(ids, id) != ids.end(); };
    if (has(kCommon) || has(r.commands)) return true;
    return r.surveyFile ? has(kSurveyFileCommands) : has(kFileCommands);
}

std::string textOf(const ResourceMenu& r, const TemplateEntry& e) {
    for (const auto& [id, text] : r.texts)
        if (id == e.id) return std::string(text);
    return std::string(e.text);
}

// Separators only between items: none first, last or twice in a row.
void tidySeparators(std::vector<MenuNode>& items) {
    std::vector<MenuNode> out;
    for (MenuNode& n : items) {
        if (n.isSeparator() && (out.empty() || out.back().isSeparator())) continue;
        out.push_back(std::move(n));
    }
    while (!out.empty() && out.back().isSeparator()) out.pop_back();
    items = std::move(out);
}

}  // namespace

std::vector<MenuSpec> menuBarFor(int frameResource) {
    const ResourceMenu* r = findResource(frameResource);
    if (!r) return {};
    std::vector<MenuSpec> bar;
    MenuNode popup;
    bool inPopup = false;
    bool collapse = false;
    for (const TemplateEntry& e : kTemplate) {
        std::vector<MenuNode>* into = inPopup ? &popup.children : bar.empty() ? nullptr : &bar.back().items;
        switch (e.kind) {
            case E::Menu:
                bar.push_back({std::string(e.text), {}});
                break;
            case E::Item:
                if (into && carries(*r, e.id)) into->push_back({e.id, textOf(*r, e), {}});
                break;
            case E::Separator:
                if (into) into->push_back({});
                break;
            case E::Popup:
                popup = {MenuNode::kPopup, std::string(e.text), {}};
                inPopup = true;
                collapse = e.collapseSingle;
                break;
            case E::PopupEnd: {
                inPopup = false;
                tidySeparators(popup.children);
                std::vector<MenuNode>& items = bar.back().items;
                if (popup.children.size() == 1 && collapse) {
                    items.push_back({popup.children.front().id, popup.text, {}});
                } else if (!popup.children.empty()) {
                    items.push_back(std::move(popup));
                }
                break;
            }
        }
    }
    for (MenuSpec& m : bar) tidySeparators(m.items);
    std::erase_if(bar, [](const MenuSpec& m) { return m.items.empty(); });
    return bar;
}

}  // namespace qv
