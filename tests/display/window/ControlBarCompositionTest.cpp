// The control bar's composition per system type, checked against the two tables that describe
// it: the display window's (tab order with the pages made but not shown, the image-capture page
// per type) and the page family's (which types show each class, and the tab order per type).

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>
#include <sstream>
#include <string>
#include <vector>

#include "display/window/ControlBarComposition.h"

namespace qv {
namespace {

// Checks the control bar composition of each system type by turning the pages into class names and
// comparing them with hand-written tables. One table goes from a group of types to its ordered
// tabs and hidden pages, a second from a page class to the types that show it, and a third from a
// single type to its tab order. Table text passes through split, then through resolveImageCapture,
// which swaps the "image capture" placeholder for the class of that type, and is joined again, so
// a mismatch prints both whole rows. The tables are constant and every test builds its own
// compositions, so the tests can run in any order.
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        // Only the spaces around an item are trimmed. Inner spaces stay, so "proppageSSChan Low
        // Frequency" remains one item.
        const auto b = item.find_first_not_of(' ');
        const auto e = item.find_last_not_of(' ');
        // A blank item has no first non-space character and is dropped. Empty text therefore gives
        // an empty vector, which is how a row with no tabs is written.
        if (b != std::string::npos) out.push_back(item.substr(b, e - b + 1));
    }
    return out;
}

// Puts exactly ", " between items and nothing before the first, so splitting a table string and
// joining it again evens out its spacing. An empty list gives an empty string.
std::string join(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

// A page as the tables name it: the class, with the given title for the channel pages.
std::string nameOf(ControlPageId id, const ControlBarComposition& c) {
    const ControlPageClass& cls = controlPageClass(id);
    std::string name(cls.className);
    // Several channel pages share one class, so the class name alone would not show which channel
    // a tab is for. The title makes the difference, as in "proppageSSChan High Frequency". The id
    // must be one the composition holds arguments for, because the result of args is dereferenced
    // at once.
    if (cls.kind == ControlPageKind::Channel) name += " " + std::string(c.args(id)->title);
    return name;
}

// Keeps the order of c.tabs, since the order of the tabs is part of what the tables state.
std::vector<std::string> tabNames(const ControlBarComposition& c) {
    std::vector<std::string> out;
    for (ControlPageId id : c.tabs) out.push_back(nameOf(id, c));
    return out;
}

// Collects the pages that are in c.pages but have no tab. The result is a set, so these pages are
// compared without regard to order; the order of making is checked in its own test.
std::set<std::string> madeNotTabs(const ControlBarComposition& c) {
    std::set<std::string> out;
    for (const ControlPageArgs& a : c.pages) {
        if (!c.isTab(a.id)) out.insert(nameOf(a.id, c));
    }
    return out;
}

// Both ends of a range are included: {13, 15} adds 13, 14 and 15, and {4, 4} adds just 4.
// Overlapping ranges merge in the set.
std::set<int> types(std::initializer_list<std::pair<int, int>> ranges) {
    std::set<int> out;
    for (auto [a, b] : ranges) {
        for (int t = a; t <= b; ++t) out.insert(t);
    }
    return out;
}

// The image-capture page per type as the display window's table lists it.
std::string imageCaptureOf(int type) {
    // The three groups share no type, so the order of the checks does not affect the result. Range
    // 37 to 49 takes in 48 and 49, which have the Dual page although their other pages are the
    // SBPP ones.
    if (types({{0, 0},
               {4, 4},
               {13, 15},
               {20, 20},
               {22, 22},
               {26, 26},
               {28, 28},
               {32, 32},
               {37, 49},
               {52, 53},
               {67, 68}})
            .count(type))
        return "PropPageImageCaptureControlDual";
    if (types({{1, 1}, {12, 12}, {18, 18}, {27, 27}, {30, 30}, {33, 33}, {5, 5}, {64, 65}})
            .count(type))
        return "PropPageImageCaptureControlSingle";
    if (types({{57, 59}, {69, 75}}).count(type)) return "PropPageImageCaptureControlWendrik3";
    // An empty name means the type has no image-capture page, as for 29, 50 or 66.
    return "";
}

// Replaces the placeholder where it stands, so the page keeps its place in the tab order. For type
// 1 it becomes PropPageImageCaptureControlSingle, for type 0 PropPageImageCaptureControlDual. A
// type without such a page loses the entry instead of gaining an empty name.
std::vector<std::string> resolveImageCapture(std::vector<std::string> tabs, int type) {
    std::vector<std::string> out;
    for (auto& t : tabs) {
        // The match is exact, so the items must already be trimmed by split.
        if (t == "image capture") {
            if (!imageCaptureOf(type).empty()) out.push_back(imageCaptureOf(type));
        } else {
            out.push_back(t);
        }
    }
    return out;
}

// One row serves every type with the same tabs and hidden pages. A type must appear in one row at
// most, because the lookup in the test does not stop at its first match.
struct WindowRow {
    std::set<int> types;
    // Pages that are made but get no tab, in any order. An empty string means that every page made
    // has a tab.
    std::string madeNotTabs;
    // The tabs in display order, with "image capture" standing for the class that depends on the
    // type.
    std::string tabs;
};

// The whole row of type 0, and the part after the transmit page for types 4, 13 to 15 and 67. The
// adjacent literals join with nothing between them, so the space at the end of "image " is needed
// to form the placeholder "image capture".
const std::string kType0 =
    "proppageDisplay, proppageFormat, proppagePlayback, proppageBottomSS, proppageMotif, image "
    "capture, "
    "proppagePrintControlSS, proppageStatusAlt, proppageReceive";
// What follows the transmit page for types 1, 12 and 30, which differ only in that first page.
const std::string kType1FromDisplaySS =
    "proppageDisplaySS, proppageFormatSS, proppagePlayback, proppageBottomSS, "
    "proppagePrintControlMP, image capture, "
    "proppageMotifSS, proppageStatusAlt";
// The same tabs as kType0 without the closing proppageReceive. The rows starting with
// transmitMardisPropPage and transmitDashelMPPropPage both end with it.
const std::string kMardisRowFromDisplay =
    "proppageDisplay, proppageFormat, proppagePlayback, proppageBottomSS, proppageMotif, image "
    "capture, "
    "proppagePrintControlSS, proppageStatusAlt";

// The display window's table (62 is checked on its own below).
const std::vector<WindowRow>& windowRows() {
    // Built once, on the first call. A type found in no row, such as 2 or 60, is not an omission:
    // the test then expects its default of no tabs and two hidden pages.
    static const std::vector<WindowRow> rows = {
        {types({{0, 0}}), "", kType0},
        {types({{4, 4}, {14, 15}}), "", "proppageTransmit, " + kType0},
        {types({{13, 13}, {67, 67}}), "", "proppageTransmitMardisC, " + kType0},
        {types({{1, 1}}), "", "proppageTransmitMP, " + kType1FromDisplaySS},
        {types({{12, 12}}), "", "proppageTransmitSAS, " + kType1FromDisplaySS},
        {types({{30, 30}}), "", "proppageTransmitMardisDF, " + kType1FromDisplaySS},
        {types({{18, 18}}), "",
         "proppageTransmitVYR, proppageDisplayVYR, proppageFormatSS, proppagePlayback, "
         "proppageBottomVYR, image capture, "
         "proppageMotifSS, proppageStatusAlt"},
        {types({{20, 20}, {28, 28}, {32, 32}, {37, 40}}), "",
         "transmitMardisPropPage, " + kMardisRowFromDisplay},
        {types({{22, 22}, {26, 26}, {47, 47}}), "",
         "transmitDashelMPPropPage, " + kMardisRowFromDisplay},
        {types({{27, 27}, {33, 33}}), "",
         "transmitTesmirPropPage, proppageDisplaySS, proppageFormatSS, proppageSSChan Motion "
         "Tolerant, proppagePlayback, "
         "proppageMotifSS, image capture, proppageStatusAlt"},
        {types({{41, 46}}), "",
         "transmitUlvainPropPage, proppageDisplay, proppageFormat, proppageSSChan Motion Tolerant, "
         "proppagePlayback, "
         "proppageBottomSS, proppageMotif, image capture, proppageStatusAlt"},
        {types({{52, 53}}), "",
         "transmitUlvainPropPage, proppageDisplay, proppageFormat, proppagePlayback, "
         "proppageBottomSS, proppageMotif, "
         "image capture, proppageStatusAlt"},
        {types({{50, 51}}), "proppageBottomSS, proppageSSChan Motion Tolerant",
         "transmitUlvainPropPage, proppageDisplay, proppageFormat, proppageMotif, "
         "proppageTransmitSB, proppageDisplaySB, "
         "proppageFormatSB, proppageMotifSB, proppagePlayback, PropPageNavFileControl, "
         "proppageStatusAlt"},
        {types({{5, 5}, {64, 65}}), "",
         "proppageTransmitSB, proppageDisplaySB, proppageFormatSB, proppagePlayback, "
         "PropPageNavFileControl, "
         "proppageBottomSB, proppageMotifSB, proppageHeave, image capture, "
         "proppagePrintControlGEO, proppageStatusAlt"},
        {types({{48, 49}, {68, 68}}), "",
         "proppageTransmitSBPP, proppageDisplaySBPP, proppageFormatSBPP, proppagePlayback, "
         "PropPageNavFileControl, "
         "proppageBottomSBPP, proppageMotifSB, proppageHeave, image capture, "
         "proppagePrintControlGEO, proppageStatusAlt"},
        {types({{29, 29}}), "proppagePlayback", "proppageStatusAlt, proppageReceiveC"},
        {types({{54, 56}}), "proppageStatusAlt",
         "transmitWendrik_3PropPage, proppageTransmitSBPP, proppagePlayback"},
        {types({{57, 59}}), "",
         "transmitWendrik_3PropPage, proppageTransmitSB, proppageSSChan Low Frequency, "
         "proppageSSChan High Frequency, "
         "proppageSSChan Very High Frequency, proppageSSChan Motion Tolerant, proppageSBChan "
         "Sub-Bottom, proppagePlayback, "
         "PropPageNavFileControl, image capture, proppageStatusAlt"},
        {types({{69, 74}}), "",
         "transmitGantorBPropPage, proppageTransmitSB, proppageSSChan Low Frequency, "
         "proppageSSChan High Frequency, "
         "proppageSSChan Very High Frequency, proppageSSChan Motion Tolerant, proppageSBChan "
         "Sub-Bottom, proppagePlayback, "
         "PropPageNavFileControl, proppageBottomGantor, proppageHeave, image capture, "
         "proppageStatusAlt"},
        {types({{75, 75}}), "",
         "transmitNemtor_3PropPage, proppageTransmitSB, proppageSSChan Low Frequency, "
         "proppageSSChan High Frequency, "
         "proppageSSChan Very High Frequency, proppageSBChan Sub-Bottom, proppagePlayback, "
         "PropPageNavFileControl, "
         "proppageBottomGantor, proppageHeave, image capture, proppageStatusAlt"},
        {types({{66, 66}}), "",
         "transmitNemtor_3PropPage, proppageSSChan Low Frequency, proppageSSChan High Frequency, "
         "proppageSSChan Very High "
         "Frequency, proppagePlayback, proppageBottomSS, proppageStatusAlt"},
    };
    return rows;
}

// Empty text gives an empty set, which matches a composition with no hidden pages.
std::set<std::string> toSet(const std::string& text) {
    const auto v = split(text);
    return {v.begin(), v.end()};
}

TEST(ControlBarComposition, EveryTypeMatchesTheDisplayWindowTable) {
    // The range runs past both ends of the listed types, 0 to 75, so that numbers such as -1 and
    // 80 are also held to the default.
    for (int type = -1; type <= 80; ++type) {
        if (type == 62) continue;
        SCOPED_TRACE("system type " + std::to_string(type));
        std::string tabs;
        // Type 60 matches no row, so it keeps these two hidden pages and an empty tab list. A
        // matching row replaces both values, even when its own hidden list is empty.
        std::string hidden = "proppagePlayback, proppageStatusAlt";  // any other type
        // The search runs through all the rows and the last match wins, so a type added to a
        // second row would override the first without any message.
        for (const WindowRow& row : windowRows()) {
            if (row.types.count(type)) {
                tabs = row.tabs;
                hidden = row.madeNotTabs;
            }
        }
        // Both modes are compared with the same row: for every type but 62 the review flag must
        // change neither the tabs nor the hidden pages.
        for (bool review : {false, true}) {
            const ControlBarComposition c = controlBarComposition(SystemType{type}, review);
            EXPECT_EQ(join(tabNames(c)), join(resolveImageCapture(split(tabs), type)));
            EXPECT_EQ(madeNotTabs(c), toSet(hidden));
        }
    }
}

// For type 62 the review flag swaps two pages between shown and hidden. Survey mode has the
// transmit tab and hides the Disk page, review mode does the reverse, and the status tab stays in
// both.
TEST(ControlBarComposition, SurveyTeamEditionShowsTransmitOrDiskNeverBoth) {
    const ControlBarComposition survey = controlBarComposition(SystemType{62}, false);
    EXPECT_EQ(join(tabNames(survey)), "transmitMardisPropPage, proppageStatusAlt");
    // The page without a tab must still be made in either mode, so it is looked for among the
    // hidden pages and not merely missing from the tabs.
    EXPECT_EQ(madeNotTabs(survey), toSet("proppagePlayback"));
    const ControlBarComposition review = controlBarComposition(SystemType{62}, true);
    EXPECT_EQ(join(tabNames(review)), "proppagePlayback, proppageStatusAlt");
    EXPECT_EQ(madeNotTabs(review), toSet("transmitMardisPropPage"));
}

TEST(ControlBarComposition, PagesAreMadeInPageTableOrderWithTheirArguments) {
    // 57-59: the motion-tolerant channel page is made first although its tab comes last.
    const ControlBarComposition c = controlBarComposition(SystemType{57}, false);
    // Each page's index must be strictly greater than the one before, which also rules out the
    // same page being made twice.
    for (size_t i = 1; i < c.pages.size(); ++i)
        EXPECT_LT(pageIndex(c.pages[i - 1].id), pageIndex(c.pages[i].id));
    // The arguments expected for one channel page: its title and its two channel numbers, which
    // are separate numberings.
    struct Channel {
        ControlPageId id;
        const char* title;
        int display, view;
    };
    // The low, high and very high pages have display channels 2, 3 and 4 with view channels 3, 4
    // and 5, but the motion-tolerant page pairs 5 with 2. Neither number can therefore be worked
    // out from the other by a fixed offset.
    for (const Channel& ch :
         {Channel{ControlPageId::ChannelMotionTolerant, "Motion Tolerant", 5, 2},
          Channel{ControlPageId::ChannelLow, "Low Frequency", 2, 3},
          Channel{ControlPageId::ChannelHigh, "High Frequency", 3, 4},
          Channel{ControlPageId::ChannelVeryHigh, "Very High Frequency", 4, 5},
          Channel{ControlPageId::SubBottomChannel, "Sub-Bottom", 0, 0}}) {
        // A missing page gives null, and the assertion ends the test there, before the pointer is
        // used below.
        const ControlPageArgs* a = c.args(ch.id);
        ASSERT_NE(a, nullptr) << ch.title;
        EXPECT_EQ(a->title, ch.title);
        EXPECT_EQ(a->displayChannel, ch.display);
        EXPECT_EQ(a->viewChannel, ch.view);
    }
    EXPECT_FALSE(c.has(ControlPageId::SubBottomChannel2));
    // The number of navigation files depends on the type although the page class is the same: 1
    // for type 57, 2 for type 68.
    EXPECT_EQ(c.args(ControlPageId::NavFile)->navFileCount, 1);
    EXPECT_EQ(controlBarComposition(SystemType{68}, false).args(ControlPageId::NavFile)->navFileCount, 2);
    // Types 5 and 12 share the Single image-capture page, and only its display channel tells them
    // apart: 0 for type 5, 2 for type 12.
    EXPECT_EQ(
        controlBarComposition(SystemType{5}, false).args(ControlPageId::ImageCaptureSingle)->displayChannel, 0);
    EXPECT_EQ(
        controlBarComposition(SystemType{12}, false).args(ControlPageId::ImageCaptureSingle)->displayChannel,
        2);
    // The Disk page plays at speed 200 and may choose its record folder, except in the survey
    // edition (both of its modes), which records into the active survey's folder.
    for (const auto& [type, review, browse] : {std::tuple{57, false, true}, {0, false, true}, {62, false, false},
                                               {62, true, false}}) {
        const ControlBarComposition composition = controlBarComposition(SystemType{type}, review);
        // Type 62 in survey mode shows no Disk tab, but the page is made all the same, so its
        // arguments must be there too.
        const ControlPageArgs* disk = composition.args(ControlPageId::Playback);
        ASSERT_NE(disk, nullptr) << type;
        EXPECT_EQ(disk->playbackSpeed, 200) << type;
        EXPECT_EQ(disk->recordFolderBrowse, browse) << type;
    }
}

// Having a transmit tab is not enough to be listed: types 5, 13, 48 and 57 have one and are still
// expected to report false. Adding a transmit page to a type therefore does not settle this flag.
TEST(ControlBarComposition, TransmitControlsAvailableForTheListedTypes) {
    const std::set<int> expected = types({{1, 1},
                                          {4, 4},
                                          {12, 12},
                                          {14, 15},
                                          {18, 18},
                                          {20, 20},
                                          {22, 22},
                                          {26, 28},
                                          {30, 30},
                                          {32, 33},
                                          {37, 47},
                                          {50, 53},
                                          {62, 62}});
    // Unlisted types are checked as well as listed ones, so a flag that is wrongly set fails just
    // as one that is wrongly clear. Only the mode with review off is checked here.
    for (int type = 0; type <= 76; ++type) {
        EXPECT_EQ(controlBarComposition(SystemType{type}, false).transmitControlsAvailable,
                  expected.count(type) == 1)
            << type;
    }
}

// The page family's class table: the system types that show each class as a tab ("62 survey"
// and "62 review" stand for the two editions of type 62).
struct FamilyRow {
    // The bare class name, without the channel title that nameOf adds, so the single
    // proppageSSChan row covers all its channel pages.
    const char* className;
    // The title held by the class. It is empty for the two channel classes, whose titles come from
    // the page arguments.
    const char* tabTitle;
    // Type 62 does not belong here, because the test replaces the answer for it with the one from
    // shown62.
    std::set<int> shownFor;
    // Read as two bits, 1 for survey mode and 2 for review mode, so 3 is both together.
    int shown62;  // 0 never, 1 survey only, 2 review only, 3 both
};

// The window table turned round, from a class to its types, so a change to a type's tabs usually
// has to be made in both tables.
const std::vector<FamilyRow>& familyRows() {
    const auto T = [](std::initializer_list<std::pair<int, int>> r) { return types(r); };
    // proppageDisplay, proppageFormat and proppageMotif are shown for the same types.
    static const std::set<int> kDisplayFormatGrid = T({{0, 0},
                                                       {4, 4},
                                                       {13, 15},
                                                       {20, 20},
                                                       {22, 22},
                                                       {26, 26},
                                                       {28, 28},
                                                       {32, 32},
                                                       {37, 47},
                                                       {50, 53},
                                                       {67, 67}});
    // A row with no types, such as proppageDisplayThree, still checks something: no type may show
    // that class. The navigation file and image-capture classes have no row here and are covered
    // by the ordered tab tables.
    static const std::vector<FamilyRow> rows = {
        {"proppageTransmit", "Transmit", T({{4, 4}, {14, 15}}), 0},
        {"proppageTransmitMP", "Towfish Control", T({{1, 1}}), 0},
        {"proppageTransmitVYR", "Towfish Control", T({{18, 18}}), 0},
        {"proppageTransmitMardisDF", "Towfish Control", T({{30, 30}}), 0},
        {"transmitMardisPropPage", "Towfish Control", T({{20, 20}, {28, 28}, {32, 32}, {37, 40}}),
         1},
        {"proppageTransmitMardisC", "Towfish Control", T({{13, 13}, {67, 67}}), 0},
        {"transmitDashelMPPropPage", "Towfish Control", T({{22, 22}, {26, 26}, {47, 47}}), 0},
        {"proppageTransmitSAS", "Towfish Control", T({{12, 12}}), 0},
        {"proppageTransmitSB", "Sub-Bottom Control",
         T({{5, 5}, {50, 51}, {57, 59}, {64, 65}, {69, 75}}), 0},
        {"proppageTransmitSBPP", "Towfish Control", T({{48, 49}, {54, 56}, {68, 68}}), 0},
        {"transmitTesmirPropPage", "Sidescan Control", T({{27, 27}, {33, 33}}), 0},
        {"transmitUlvainPropPage", "Sidescan Control", T({{41, 46}, {50, 53}}), 0},
        {"transmitWendrik_3PropPage", "Sidescan Control", T({{54, 59}}), 0},
        {"transmitNemtor_3PropPage", "Sidescan Control", T({{66, 66}, {75, 75}}), 0},
        {"transmitGantorBPropPage", "Sidescan Control", T({{69, 74}}), 0},
        {"proppageReceive", "Signal", T({{0, 0}, {4, 4}, {13, 15}, {67, 67}}), 0},
        {"proppageReceiveC", "Signal", T({{29, 29}}), 0},
        {"proppageStatusAlt", "Status",
         T({{0, 1},
            {4, 5},
            {12, 15},
            {18, 18},
            {20, 20},
            {22, 22},
            {26, 30},
            {32, 33},
            {37, 53},
            {57, 59},
            {64, 75}}),
         3},
        {"proppageDisplay", "Video Gains", kDisplayFormatGrid, 0},
        {"proppageDisplaySS", "Video Gains", T({{1, 1}, {12, 12}, {27, 27}, {30, 30}, {33, 33}}),
         0},
        {"proppageDisplaySB", "Sub-Bottom Video Gains", T({{5, 5}, {50, 51}, {64, 65}}), 0},
        {"proppageDisplaySBPP", "Video Gains", T({{48, 49}, {68, 68}}), 0},
        {"proppageDisplayVYR", "Video Gains", T({{18, 18}}), 0},
        {"proppageDisplayThree", "Video Gains", {}, 0},
        {"proppageSSChan", "", T({{27, 27}, {33, 33}, {41, 46}, {57, 59}, {66, 66}, {69, 75}}), 0},
        {"proppageSBChan", "", T({{57, 59}, {69, 75}}), 0},
        {"proppageFormat", "Display", kDisplayFormatGrid, 0},
        {"proppageFormatSS", "Display",
         T({{1, 1}, {12, 12}, {18, 18}, {27, 27}, {30, 30}, {33, 33}}), 0},
        {"proppageFormatSB", "Sub-Bottom Display", T({{5, 5}, {50, 51}, {64, 65}}), 0},
        {"proppageFormatSBPP", "Display", T({{48, 49}, {68, 68}}), 0},
        {"proppageFormatThree", "Display", {}, 0},
        {"proppageHeave", "Heave", T({{5, 5}, {48, 49}, {64, 65}, {68, 75}}), 0},
        {"proppageMotif", "Grids", kDisplayFormatGrid, 0},
        {"proppageMotifSS", "Grids", T({{1, 1}, {12, 12}, {18, 18}, {27, 27}, {30, 30}, {33, 33}}),
         0},
        {"proppageMotifSB", "Sub-Bottom Grids", T({{5, 5}, {48, 51}, {64, 65}, {68, 68}}), 0},
        {"proppageBottomSS", "Bottom Track",
         T({{0, 1},
            {4, 4},
            {12, 15},
            {20, 20},
            {22, 22},
            {26, 26},
            {28, 28},
            {30, 30},
            {32, 32},
            {37, 47},
            {52, 53},
            {66, 67}}),
         0},
        {"proppageBottomSB", "Bottom Track", T({{5, 5}, {64, 65}}), 0},
        {"proppageBottomSBPP", "Bottom Track", T({{48, 49}, {68, 68}}), 0},
        {"proppageBottomGantor", "Bottom Track", T({{69, 75}}), 0},
        {"proppageBottomVYR", "Ice Track", T({{18, 18}}), 0},
        {"proppagePrintControlSS", "Printer",
         T({{0, 0},
            {4, 4},
            {13, 15},
            {20, 20},
            {22, 22},
            {26, 26},
            {28, 28},
            {32, 32},
            {37, 40},
            {47, 47},
            {67, 67}}),
         0},
        {"proppagePrintControlMP", "Printer", T({{1, 1}, {12, 12}, {30, 30}}), 0},
        {"proppagePrintControlGEO", "Printer", T({{5, 5}, {48, 49}, {64, 65}, {68, 68}}), 0},
        {"proppagePlayback", "Disk",
         T({{0, 1},
            {4, 5},
            {12, 15},
            {18, 18},
            {20, 20},
            {22, 22},
            {26, 28},
            {30, 30},
            {32, 33},
            {37, 59},
            {64, 75}}),
         2},
    };
    return rows;
}

// For each class, goes through the types in both modes and asks whether any tab is of that class.
// Order and number of tabs play no part here; the two tab order tests deal with those.
TEST(ControlBarComposition, EveryClassIsShownForTheTypesOfThePageFamilyTable) {
    for (const FamilyRow& row : familyRows()) {
        SCOPED_TRACE(row.className);
        for (int type = 0; type <= 76; ++type) {
            for (bool review : {false, true}) {
                const ControlBarComposition c = controlBarComposition(SystemType{type}, review);
                // Stays false unless a tab of the class is found. The loop goes on after a match
                // because one class can have several tabs, four of proppageSSChan for type 57, and
                // the title is checked for each.
                bool shown = false;
                for (ControlPageId id : c.tabs) {
                    const ControlPageClass& cls = controlPageClass(id);
                    if (cls.className != row.className) continue;
                    shown = true;
                    EXPECT_EQ(cls.tabTitle, row.tabTitle);
                }
                bool expected = row.shownFor.count(type) == 1;
                // Picks the bit for the mode. transmitMardisPropPage has 1, so survey gives 1 & 1
                // and is expected, while review gives 1 & 2, which is 0, and is not.
                // proppagePlayback has 2 and comes out the other way round.
                if (type == 62) expected = (row.shown62 & (review ? 2 : 1)) != 0;
                EXPECT_EQ(shown, expected) << "type " << type << (review ? " review" : "");
            }
        }
    }
}

// The page family's tab table: the same tabs in the same order, written as that table has them.
TEST(ControlBarComposition, TabOrderMatchesThePageFamilyTable) {
    const std::string t0 =
        "proppageDisplay, proppageFormat, proppagePlayback, proppageBottomSS, proppageMotif, image "
        "capture, "
        "proppagePrintControlSS, proppageStatusAlt, proppageReceive";
    // Cuts from the last ", proppageReceive", separator included, so the row ends cleanly with
    // proppageStatusAlt.
    const std::string t0NoReceive = t0.substr(0, t0.rfind(", proppageReceive"));
    const std::string t1 =
        "proppageTransmitMP, proppageDisplaySS, proppageFormatSS, proppagePlayback, "
        "proppageBottomSS, "
        "proppagePrintControlMP, image capture, proppageMotifSS, proppageStatusAlt";
    // Skips the first separator, two characters long, so the text starts at proppageDisplaySS.
    // Types 12 and 30 then put their own transmit page in front.
    const std::string t1After = t1.substr(t1.find(", ") + 2);
    // One type stands for each row of that table; the other types of a group are covered by the
    // window table. Type 60 has an empty string because it shows no tabs.
    const std::map<int, std::string> rows = {
        {0, t0},
        {1, t1},
        {4, "proppageTransmit, " + t0},
        {12, "proppageTransmitSAS, " + t1After},
        {13, "proppageTransmitMardisC, " + t0},
        {20, "transmitMardisPropPage, " + t0NoReceive},
        {22, "transmitDashelMPPropPage, " + t0NoReceive},
        {30, "proppageTransmitMardisDF, " + t1After},
        {51,
         "transmitUlvainPropPage, proppageDisplay, proppageFormat, proppageMotif, "
         "proppageTransmitSB, "
         "proppageDisplaySB, proppageFormatSB, proppageMotifSB, proppagePlayback, "
         "PropPageNavFileControl, "
         "proppageStatusAlt"},
        {55, "transmitWendrik_3PropPage, proppageTransmitSBPP, proppagePlayback"},
        {60, ""},
    };
    // The rows go through the same steps as the window table, so the placeholder is resolved for
    // each type before comparing: type 12 gets the Single page and type 20 the Dual one.
    for (const auto& [type, tabs] : rows) {
        EXPECT_EQ(join(tabNames(controlBarComposition(SystemType{type}, false))),
                  join(resolveImageCapture(split(tabs), type)))
            << "type " << type;
    }
}

}  // namespace
}  // namespace qv
