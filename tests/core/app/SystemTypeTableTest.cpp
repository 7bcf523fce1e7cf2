// Each column is checked against its own list of types, written as the model documentation
// groups them, so that a slip in one row of the table shows up here.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/app/COkarn2App.h"
#include "core/app/SystemTypeTable.h"

namespace qv {
namespace {

using Types = std::vector<int>;

// Both ends are included, so range(12, 15) gives 12, 13, 14 and 15. A first above last gives an
// empty list.
Types range(int first, int last) {
    Types t;
    for (int i = first; i <= last; ++i) t.push_back(i);
    return t;
}
// Appends the parts in order and keeps duplicates. That is deliberate for the lists below: byValue
// can report a type listed twice only if it still sees both entries.
Types join(std::initializer_list<Types> parts) {
    Types out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The two blanks after the first word are part of the title, because titles are compared character
// by character. The titles that begin with a single blank and have no dash are therefore written
// out in full in the lists.
const std::string P = "Pelworth  Quorvane - ";

// The 54 types that start-up accepts under their own number. Type 11 is left out because it is
// admitted as 15 and so has no row of its own to check. The size of this list is also the
// yardstick for the column lists below that must name each admitted type, so a new model has to be
// added here and in those lists together.
const Types kAdmitted = join({{0, 1, 4, 5},
                              range(12, 15),
                              {18, 20, 22},
                              range(26, 30),
                              {32, 33},
                              range(37, 59),
                              {62},
                              range(64, 75)});

// Turns a list written as value and types, the way the documentation groups them, into a map from
// type to value for lookup. A type that stands in two groups fails the calling test but does not
// stop it, and the later group's value is the one kept.
template <typename V>
std::map<int, V> byValue(std::initializer_list<std::pair<V, Types>> groups) {
    std::map<int, V> m;
    for (const auto& [value, types] : groups) {
        for (int t : types) {
            EXPECT_FALSE(m.count(t)) << "type " << t << " listed twice";
            m[t] = value;
        }
    }
    return m;
}

// Splits the numbers 0 to 75 into admitted, discontinued, unimplemented, unknown, the illegal 8
// and the replaced 11, and expects a decision for each of them. The sets do not overlap and
// together cover the whole range, so a type that changes its status has to move from one set to
// another here.
TEST(SystemTypeTable, AdmissionOfEveryNumber) {
    const std::set<int> discontinued = {2, 3, 7, 9, 10, 16, 17, 19, 21, 23, 24, 25, 34};
    const std::set<int> unimplemented = {6, 31, 35, 36};
    const std::set<int> unknown = {60, 61, 63};
    const std::set<int> admitted(kAdmitted.begin(), kAdmitted.end());
    // -1 and 76 are the first numbers beyond each end of the table, where an off-by-one would
    // show. The far values would expose a lookup that uses the number as an index before checking
    // its range.
    for (int type : join({range(-1, 76), {200, -100000, 1 << 30}})) {
        SCOPED_TRACE(type);
        AdmissionDecision d = admitSystemType(SystemType{type});
        // Type 11 is admitted, but the decision carries 15. A caller must go on with the type in
        // the decision and not with the number it asked about, or it would keep running as 11.
        if (admitted.count(type) || type == 11) {
            EXPECT_TRUE(d.admitted);
            EXPECT_EQ(d.systemType, SystemType{type == 11 ? 15 : type});
            EXPECT_EQ(d.exitCode, 0);
            continue;
        }
        EXPECT_FALSE(d.admitted);
        EXPECT_EQ(d.caption, "Configuration Error");
        EXPECT_EQ(d.exitCode, -100);
        // The caption and exit code are the same for all refusals, and only the text tells the
        // reasons apart. The last branch takes the three unknown numbers 60, 61 and 63 together
        // with whatever lies outside 0 to 75.
        if (discontinued.count(type))
            EXPECT_EQ(d.text, "Discontinued Quorvane Type\nSystem Not Supported");
        else if (unimplemented.count(type))
            EXPECT_EQ(d.text, "Unimplemented Quorvane Type\nType Not Supported");
        else if (type == 8)
            EXPECT_EQ(d.text, "Illegal Quorvane Type\nType Not Supported");
        else
            EXPECT_EQ(d.text, "Unknown Quorvane Type\nType Not Supported")
                << "unknown or out of range";
        // The row lookup has to answer for numbers that have no row as well, with a row marked
        // Unknown. Callers can therefore ask for a row without checking the range first.
        if (unknown.count(type) || type < 0 || type > 75) {
            EXPECT_EQ(systemTypeRow(SystemType{type}).admission, Admission::Unknown);
        }
    }
}

TEST(SystemTypeTable, ElevenBehavesAsFifteen) {
    // The addresses are compared, not the contents: both numbers must lead to the very same row.
    // Two equal rows would pass a comparison of values today and could drift apart with the next
    // edit.
    EXPECT_EQ(&systemTypeRow(SystemType{11}), &systemTypeRow(SystemType{15}));
    // The row reports 15, so code that reads the type back from the row sees the replacement and
    // not the 11 it asked for.
    EXPECT_EQ(systemTypeRow(SystemType{11}).type, 15);
    EXPECT_EQ(aboutName(SystemType{11}), "Quorvane Harlix-C");
    EXPECT_EQ(hasBathymetry(SystemType{11}), hasBathymetry(SystemType{15}));
}

// The title column, which is separate from the modelTitle column tested further down. The two may
// differ for one type: type 32 has "Dashel-DF" here and the same name followed by two blanks
// there, and type 1 has a title but an empty model title.
TEST(SystemTypeTable, Titles) {
    auto titles = byValue<std::string>({
        {P + "Playback", {0}},
        {P + "Ombrel-MPX", {1}},
        {P + "Calvex-C  Dual Frequency Side-Scan", {4}},
        {P + "SBP", {5, 64, 65}},
        {P + "Dashel-M  Single Frequency Side-Scan", {12, 18}},
        {P + "Mardis-MP", {13}},
        {P + "Dashel-M  Dual Frequency Side-Scan", {14}},
        {P + "Harlix-C  Dual Frequency Side-Scan", {15}},
        {P + "Mardis-SP  Dual Frequency Side-Scan", {20}},
        {P + "Dashel-MP", {22}},
        {P + "Zethra", {26}},
        {P + "Bathymetric ", join({{27, 33}, range(41, 46), range(50, 53), range(57, 59)})},
        {P + "LumiroD  Dual Frequency Side-Scan", {28}},
        {P + "Interface", {29}},
        {P + "Mardis-DF  Dynamically Focused Side-Scan", {30}},
        {P + "Dashel-DF", {32}},
        {P + "Feltra", {37}},
        {P + "Feltra-DF", {38}},
        {P + "Feltra-SBSS", {39}},
        {P + "Feltra-SBDF", {40}},
        {P + "Feltra MP DF", {47}},
        {P + "Dual Frequency SBP", {48, 49}},
        {P + "AUV", {54, 55, 56}},
        {P + "Nerrin", {62}},
        {"Pelworth Quorvane Nemtor Tri-Frequency", {66}},
        {"Pelworth Quorvane Nemtor MPMT Dual Frequency", {67}},
        {P + "Kavrin SBP", {68}},
        {"Pelworth Quorvane Gantor Sidescan / Sub-bottom / Bathymetry", range(69, 74)},
        {"Pelworth Quorvane Gantor Sidescan / Sub-bottom", {75}},
    });
    // Runs over refused types as well, which must have an empty title. A title left behind in the
    // row of a discontinued type would fail here.
    for (int type : range(0, 75)) {
        SCOPED_TRACE(type);
        // The lookup for 11 returns the row of 15, whose title is not empty, while the list has no
        // entry for 11. Comparing them would fail although the table is right.
        if (type == 11) continue;
        auto it = titles.find(type);
        EXPECT_EQ(systemTypeRow(SystemType{type}).title, it == titles.end() ? "" : it->second);
    }
    // The loop accepts an empty title for a type missing from the list, so it would not notice an
    // admitted model that has no title in the table and none in the list. The count closes that
    // gap.
    EXPECT_EQ(titles.size(), kAdmitted.size());
}

// Checks which resource each admitted type loads for its frame, then how the frame gets its title.
// Many types share one resource, so the title cannot be worked out from the resource number alone
// where the row has a model title.
TEST(SystemTypeTable, FrameResourcesAndFrameTitles) {
    auto frames = byValue<int>({
        {179, {0}},           {147, {1}},           {170, {4, 14, 15, 32, 37, 38, 39, 40}},
        {148, {5}},           {289, {12, 30}},      {301, {13, 67}},
        {334, {18}},          {182, {20, 28, 47}},  {363, {22}},
        {365, {26}},          {385, {27}},          {379, {29}},
        {395, {33}},          {406, range(41, 44)}, {418, {45, 46}},
        {1671, {48}},         {1683, {49}},         {440, {50, 51}},
        {438, {52, 53}},      {436, range(54, 56)}, {407, range(57, 59)},
        {447, {62}},          {172, {64}},          {174, {65}},
        {488, {66}},          {155, {68}},          {1684, range(69, 71)},
        {498, range(72, 74)}, {493, {75}},
    });
    // Equal sizes, together with the lookup of each admitted type below, mean that the list names
    // the admitted types exactly: one missing would fail the lookup, and one too many would fail
    // the count.
    EXPECT_EQ(frames.size(), kAdmitted.size());
    for (int type : kAdmitted) {
        SCOPED_TRACE(type);
        // at() throws for a type without an entry, which ends the test as a failure. Indexing with
        // brackets would not compile on a const map and would otherwise add a 0 and hide the
        // omission.
        EXPECT_EQ(systemTypeRow(SystemType{type}).frameResource, frames.at(type));
    }
    // Where a row has no model title the resource's title string names the frame.
    EXPECT_EQ(frameTitle(systemTypeRow(SystemType{0})), P + "Playback  ");
    // The trailing blanks belong to the resource's title string. frameTitle has to pass it on as
    // it is, without trimming.
    EXPECT_EQ(frameTitle(systemTypeRow(SystemType{22})), P + "Dashel-MP   ");
    EXPECT_EQ(frameTitle(systemTypeRow(SystemType{26})), P + "Zethra    Focused Side-Scan");
    EXPECT_EQ(frameTitle(systemTypeRow(SystemType{29})), P + "Interface ");
    EXPECT_EQ(frameTitle(systemTypeRow(SystemType{64})), P + "SBP");
    EXPECT_EQ(frameTitle(systemTypeRow(SystemType{68})), P + "Kavrin SBP");
    // 20, 28 and 47 load a resource without a title string: the model title alone names them.
    for (int type : {20, 28, 47}) {
        // The empty resource title is checked first, so the next comparison really shows that the
        // model title was used and not an equal string from the resource.
        EXPECT_EQ(frameResourceTitle(systemTypeRow(SystemType{type}).frameResource), "");
        EXPECT_EQ(frameTitle(systemTypeRow(SystemType{type})), systemTypeRow(SystemType{type}).modelTitle);
    }
    // Neither source of the title is compulsory by itself, but an admitted type must have at least
    // one of them, or its frame would come up without a name.
    for (int type : kAdmitted) EXPECT_FALSE(frameTitle(systemTypeRow(SystemType{type})).empty()) << type;
}

// Lists only the part of the file name that differs between models. Several types share one name
// and so use the same pair of settings files: 41, 43, 45 and 52 all have TesmirDSSL. Renaming one
// row of such a group would separate it from the others.
TEST(SystemTypeTable, SettingsFileNames) {
    auto names = byValue<std::string>({
        {"", {0}},
        {"Ombrel", {1}},
        {"Calvex", {4}},
        {"SBP", {5, 64, 65}},
        {"Dashel", {12, 14, 18}},
        {"MardisMP", {13}},
        {"Harlix", {15}},
        {"MardisSP", {20}},
        {"DashelMP", {22}},
        {"Zethra", {26}},
        {"Tesmir", {27}},
        {"LumiroD", {28}},
        {"KARV", {29}},
        {"MardisDF", {30}},
        {"DashelDF", {32}},
        {"TesmirM", {33}},
        {"Feltra", {37, 39}},
        {"FeltraDF", {38, 40}},
        {"TesmirDSSL", {41, 43, 45, 52}},
        {"TesmirDSSH", {42, 44, 46, 53}},
        {"FeltraMPDF", {47}},
        {"DFSB", {48, 49}},
        {"TesmirEMBL", {50}},
        {"TesmirEMBH", {51}},
        {"TesmirAUVL", {54}},
        {"TesmirAUVH", {55}},
        {"TesmirAUVV", {56}},
        {"BathyTSSL", {57}},
        {"BathyTSSH", {58}},
        {"BathyTSSV", {59}},
        {"Nerrin", {62}},
        {"Nemtor3", {66}},
        {"NemtorMPMT", {67}},
        {"Kavrin", {68}},
        {"GantorBLEMB", {69}},
        {"GantorBHEMB", {70}},
        {"GantorBVEMB", {71}},
        {"GantorBL", {72}},
        {"GantorBH", {73}},
        {"GantorBV", {74}},
        {"Gantor", {75}},
    });
    EXPECT_EQ(names.size(), kAdmitted.size());
    for (int type : kAdmitted) {
        SCOPED_TRACE(type);
        const auto& row = systemTypeRow(SystemType{type});
        const std::string& n = names.at(type);
        // The name starts with a backslash because the application object puts the base folder
        // directly in front of it. For type 57 and the folder C:\Survey this gives
        // C:\Survey\QuorvaneDefaultsBathyTSSL.Okg.
        EXPECT_EQ(row.defaultsName, "\\QuorvaneDefaults" + n + ".Okg");
        // The last-used name does not follow the same pattern when the model part is empty. Type
        // 75 gives QuorvaneLastGantor.Okg, but type 0 gives QuorvaneLastUsed.Okg, since the plain
        // pattern would leave just QuorvaneLast.Okg.
        EXPECT_EQ(row.lastUsedName,
                  n.empty() ? "\\QuorvaneLastUsed.Okg" : "\\QuorvaneLast" + n + ".Okg");
    }
}

// An empty model title is a valid entry with a meaning: frameTitle then falls back to the title
// string of the frame resource. Types 0, 1 and 26 are among those that rely on it. The list is
// therefore shorter than the list of admitted types, and there is no count to compare.
TEST(SystemTypeTable, ModelTitles) {
    auto models = byValue<std::string>({
        {P + "Calvex-C  Dual Frequency Side-Scan", {4}},
        {P + "Dashel-M  Dual Frequency Side-Scan", {14}},
        {P + "Harlix-C  Dual Frequency Side-Scan", {15}},
        {P + "Mardis-SP  Dual Frequency Side-Scan", {20}},
        {P + "LumiroD  Dual Frequency Side-Scan", {28}},
        {P + "Mardis-DF  Dynamically Focused Side-Scan", {30}},
        {P + "Dashel-DF  ", {32}},
        {P + "Feltra   Dual Frequency Side-Scan", {37}},
        {P + "FeltraDF   Focused Side-Scan", {38}},
        {P + "FeltraSBSS  Dual Frequency Side-Scan", {39}},
        {P + "FeltraSBDF   Focused Side-Scan", {40}},
        {P + "Bathymetric ", join({range(41, 46), range(50, 53), range(57, 59)})},
        {P + "Feltra MP DF ", {47}},
        {P + "AUV ", range(54, 56)},
        {P + "Nerrin -  ", {62}},
        {"Pelworth Quorvane Nemtor Tri-Frequency", {66}},
        {"Pelworth Quorvane Nemtor MPMT Dual Frequency", {67}},
        {"Pelworth Quorvane Gantor Sidescan / Sub-bottom / Bathymetry", range(69, 74)},
        {"Pelworth Quorvane Gantor Sidescan / Sub-bottom", {75}},
    });
    for (int type : range(0, 75)) {
        SCOPED_TRACE(type);
        if (type == 11) continue;
        auto it = models.find(type);
        // A type missing from the list must have an empty model title, so one added to a row by
        // mistake fails here instead of quietly replacing the resource's title.
        EXPECT_EQ(systemTypeRow(SystemType{type}).modelTitle, it == models.end() ? "" : it->second);
    }
}

// The number columns that the application object copies from a row into its fields. Each has its
// own list because they do not follow from one another: types 41 and 43 agree in display layout
// and bathymetry frequency but belong to families 4 and 5.
TEST(SystemTypeTable, ApplicationColumns) {
    auto layout = byValue<int>({
        {3, {0}},
        {1, {1, 12, 18, 27, 30, 33}},
        {2, join({{4}, range(13, 15), {20, 22, 26, 28, 32}, range(37, 47), {52, 53, 62, 67}})},
        {4, {5, 64, 65}},
        {5, {48, 49, 68}},
        {6, {50, 51}},
        {7, {29}},
        {8, range(54, 56)},
        {9, {66}},
        {10, join({range(57, 59), range(69, 75)})},
    });
    auto family = byValue<int>({
        {1, {0}},
        {2, {5, 48, 49, 64, 65, 68}},
        {3, {1, 12, 18, 27, 33}},
        {4, {13, 20, 26, 28, 30, 37, 38, 41, 42, 45, 46, 62, 67}},
        {5, join({{4, 14, 15, 22, 29, 32, 39, 40, 43, 44, 47}, range(50, 53)})},
        {6, {66}},
        {7, join({range(54, 59), range(69, 75)})},
    });
    // Only types with bathymetry stand here; any other type must have 0 in this column. Values 2,
    // 3 and 4 often fall on neighbouring types of one model group, as with 57, 58 and 59, which
    // makes a shifted row easy to overlook in the table itself.
    auto bathy = byValue<int>({
        {2, {27, 33, 41, 43, 45, 50, 52, 54, 57, 69, 72}},
        {3, {42, 44, 46, 51, 53, 55, 58, 70, 73}},
        {4, {56, 59, 71, 74}},
    });
    const std::set<int> auv = {54, 55, 56};
    // Type 75 is missing from this list but present in the next one. The two ranges look alike and
    // must not be merged.
    const Types nmeaList = join({range(50, 53), range(69, 74)});
    const std::set<int> nmea(nmeaList.begin(), nmeaList.end());
    const Types sbList = join({range(57, 59), range(69, 75)});
    const std::set<int> subBottom(sbList.begin(), sbList.end());
    // The waterfall arrangement goes with the sub-bottom arrangement, with 66 as the one
    // exception: it has arrangement 3 for the waterfall and 0 for the sub-bottom.
    std::set<int> waterfall = subBottom;
    waterfall.insert(66);
    // Layout and family must be given for each admitted type, so these two lists are counted. The
    // others name exceptions only, and a type missing from them means 0.
    EXPECT_EQ(layout.size(), kAdmitted.size());
    EXPECT_EQ(family.size(), kAdmitted.size());
    for (int type : range(0, 75)) {
        SCOPED_TRACE(type);
        if (type == 11) continue;
        const auto& row = systemTypeRow(SystemType{type});
        // count() is asked first because brackets on a map that is not const insert a missing key.
        // Without the test each lookup of a refused type would add an entry to the list being
        // checked.
        EXPECT_EQ(row.displayLayout, layout.count(type) ? layout[type] : 0);
        EXPECT_EQ(row.sonarFamily, family.count(type) ? family[type] : 0);
        EXPECT_EQ(row.bathyFrequency, bathy.count(type) ? bathy[type] : 0);
        // Ties the predicate to the column: hasBathymetry must be true just where the bathymetry
        // frequency is not 0. A new bathymetric type needs the frequency filled in for both to
        // agree.
        EXPECT_EQ(hasBathymetry(SystemType{type}), bathy.count(type) == 1);
        EXPECT_EQ(row.auvType, auv.count(type) ? 1 : 0);
        EXPECT_EQ(row.sonarNmeaMerge, nmea.count(type) ? 1 : 0);
        EXPECT_EQ(row.waterfallArrangement, waterfall.count(type) ? 3 : 0);
        EXPECT_EQ(row.subBottomArrangement, subBottom.count(type) ? 1 : 0);
    }
    // Types sharing settings files still differ in their columns.
    EXPECT_EQ(systemTypeRow(SystemType{41}).sonarFamily, 4);
    EXPECT_EQ(systemTypeRow(SystemType{43}).sonarFamily, 5);
}

// Compares the channel steps of each admitted type as a sequence. Order counts as well as content,
// so the same steps in another order fail the test.
TEST(SystemTypeTable, ChannelMaps) {
    using S = ChannelStep;
    using Map = std::vector<std::pair<int, S>>;
    // The commonest map, channels 2 and 3, gets a name so that the long first group below stays
    // readable.
    const Map pair = {{2, S::Map}, {3, S::Map}};
    // A channel that is absent is not the same as one with SwitchOff: types 5, 64 and 65 list
    // channel 1 in order to switch it off, while the first group does not mention it. The vehicle
    // types 54 to 56 have an empty map, which is listed explicitly so that the count below still
    // holds.
    auto maps = byValue<Map>({
        {pair, join({{0, 1, 4},
                     range(12, 15),
                     {18, 20, 22, 26, 28, 30, 32},
                     range(37, 40),
                     {47, 52, 53, 62, 67}})},
        {{{0, S::Map}, {1, S::SwitchOff}}, {5, 64, 65}},
        {{{2, S::Map}, {3, S::Map}, {5, S::Map}}, join({{27, 33}, range(41, 46)})},
        {{{0, S::Map}, {1, S::SwitchOff}, {2, S::Map}, {3, S::Map}, {4, S::SwitchOffPaired}},
         {29, 50, 51}},
        {{{0, S::Map}, {1, S::Map}}, {48, 49, 68}},
        {{{0, S::Map}, {2, S::Map}, {3, S::Map}, {5, S::Map}},
         join({range(57, 59), range(69, 74)})},
        {{{2, S::Map}, {3, S::Map}, {4, S::Map}}, {66}},
        {{{0, S::Map}, {2, S::Map}, {3, S::Map}, {4, S::Map}}, {75}},
        {{}, range(54, 56)},
    });
    EXPECT_EQ(maps.size(), kAdmitted.size());
    for (int type : kAdmitted) {
        SCOPED_TRACE(type);
        Map got;
        // Copies the entries into pairs, which can be compared as whole vectors. A missing or
        // extra step then fails in the same comparison as a wrong one.
        for (const auto& e : systemTypeRow(SystemType{type}).channelMap) got.emplace_back(e.channel, e.step);
        EXPECT_EQ(got, maps.at(type));
    }
}

// Tests the product name for the about text, including the general name used when a type has none
// of its own. The list has 53 entries and not 54, because the admitted type 62 is absent: it must
// give the general name, and its trait ownAboutBox is checked at the end. That is why no count is
// compared here.
TEST(SystemTypeTable, AboutNames) {
    auto about = byValue<std::string>({
        {"Quorvane Playback", {0}},
        {"Quorvane Ombrel-MPX", {1}},
        {"Quorvane Calvex-C", {4}},
        {"Quorvane - SBP", {5, 64, 65}},
        {"Quorvane Dashel-M", {12, 14, 18}},
        {"Quorvane Mardis-MP", {13}},
        {"Quorvane Harlix-C", {15}},
        {"Quorvane Mardis-SP", {20}},
        {"Quorvane Dashel-MP", {22}},
        {"Quorvane Zethra   ", {26}},
        {"Quorvane Bathymetric", join({{27, 33}, range(41, 46), range(50, 59)})},
        {"Quorvane LumiroD", {28}},
        {"Quorvane Interface", {29}},
        {"Quorvane Mardis-DF", {30}},
        {"Quorvane Dashel-DF", {32}},
        {"Quorvane Feltra", {37}},
        {"Quorvane Feltra-DF", {38}},
        {"Quorvane Feltra-SBSS", {39}},
        {"Quorvane Feltra-SBDF", {40}},
        {"Quorvane Feltra MP DF", {47}},
        {"Quorvane Dual Frequency SBP", {48, 49}},
        {"Quorvane Nemtor Tri-Frequency", {66}},
        {"Quorvane Nemtor MPMT Dual Frequency", {67}},
        {"Quorvane Kavrin SBP", {68}},
        {"Quorvane Gantor Sidescan / Sub-bottom / Bathymetry", range(69, 74)},
        {"Quorvane Gantor Sidescan / Sub-bottom", {75}},
    });
    // Refused and out-of-range numbers are asked too, since aboutName has to return the general
    // name for them and not an empty string.
    for (int type : join({range(-1, 76), {200}})) {
        SCOPED_TRACE(type);
        // aboutName follows the replacement of 11 by 15 and would return "Quorvane Harlix-C",
        // which the list does not give for 11. ElevenBehavesAsFifteen covers that case.
        if (type == 11) continue;
        auto it = about.find(type);
        EXPECT_EQ(aboutName(SystemType{type}), it == about.end() ? "Quorvane Sidescan" : it->second);
    }
    // With the second argument set, type 68 changes from "Quorvane Kavrin SBP" to the dual
    // frequency name. Type 48 has that name already, and type 0 shows that the argument leaves
    // unrelated types alone.
    EXPECT_EQ(aboutName(SystemType{68}, true), "Quorvane Dual Frequency SBP");
    EXPECT_EQ(aboutName(SystemType{48}, true), "Quorvane Dual Frequency SBP");
    EXPECT_EQ(aboutName(SystemType{0}, true), "Quorvane Playback");
    EXPECT_TRUE(systemTypeTraits(SystemType{62}).ownAboutBox);
    EXPECT_FALSE(systemTypeTraits(SystemType{15}).ownAboutBox);
}

// Lists only the types that ask for a special window state; the other admitted types must have
// None. The Minimised group, 50, 51 and 69 to 71, is the same set that has the embedded trait in
// Predicates, so a change to one of the two lists calls for a look at the other.
TEST(SystemTypeTable, WindowStateAtStartUp) {
    auto states = byValue<WindowState>({
        {WindowState::BathymetryRestore, join({{27, 33}, range(41, 46), {52, 53}, range(57, 59)})},
        {WindowState::RestorePlacement, join({{66}, range(72, 75)})},
        {WindowState::PlacementThenMinimised, range(54, 56)},
        {WindowState::Minimised, {50, 51, 69, 70, 71}},
        {WindowState::LayoutReset, {62}},
        {WindowState::ExternalKavrin, {68}},
    });
    for (int type : kAdmitted) {
        SCOPED_TRACE(type);
        auto it = states.find(type);
        EXPECT_EQ(systemTypeRow(SystemType{type}).windowState,
                  it == states.end() ? WindowState::None : it->second);
    }
}

// Checks single traits against short sets of types. Numbers outside the table are included, and
// for them each yes-or-no trait must be false, so code may ask for the traits of a type that was
// never admitted.
TEST(SystemTypeTable, Predicates) {
    for (int type : join({range(-1, 76), {200}})) {
        SCOPED_TRACE(type);
        // Types 54 to 59, 66 and 69 to 75. The gaps matter: 67 has a dual frequency title and 68
        // is a sub-bottom model, and both lie between types that do have three frequencies.
        bool three = (type >= 54 && type <= 59) || type == 66 || (type >= 69 && type <= 75);
        const SonarTraits& traits = systemTypeTraits(SystemType{type});
        EXPECT_EQ(traits.threeFrequency, three);
        // count() returns 0 or 1 for a set, and the comparison with 1 turns it into the bool that
        // the trait holds. These five types and the five embedded ones in the next check do not
        // overlap.
        EXPECT_EQ(traits.remoteTopside, std::set<int>({52, 53, 72, 73, 74}).count(type) == 1);
        EXPECT_EQ(traits.embedded, std::set<int>({50, 51, 69, 70, 71}).count(type) == 1);
        EXPECT_EQ(traits.multiPingController, std::set<int>({5, 64, 65, 68}).count(type) == 1);
        EXPECT_EQ(traits.iceProfiling, type == 18);
        EXPECT_EQ(traits.fasterBathyProcessingByDefault,
                  std::set<int>({54, 55, 56, 69, 70, 71, 72, 73, 74}).count(type) == 1);
        // This set differs from the one before it at the low end only: the far blanking default
        // applies to 50 to 53, the faster processing default to 54 to 56, and both apply to 69 to
        // 74.
        EXPECT_EQ(traits.farBathyBlankingByDefault,
                  std::set<int>({50, 51, 52, 53, 69, 70, 71, 72, 73, 74}).count(type) == 1);
        EXPECT_EQ(traits.eightElementBathyArrays, type == 27 || type == 33);
        // All is also the answer for types without bathymetry and for numbers outside the table.
        // Code that offers these commands therefore cannot take this trait alone as a sign that a
        // model has bathymetry.
        EXPECT_EQ(traits.bathyDisplayCommands, type == 52 || type == 53   ? BathyDisplayCommands::BinningAndSeafloor
                                               : type >= 54 && type <= 56 ? BathyDisplayCommands::None
                                                                          : BathyDisplayCommands::All);
    }
}

// Which XTF side-scan writer each admitted model uses; 11 runs as 15.
TEST(SystemTypeTable, XtfSideScanWriters) {
    const std::set<int> combined{1};
    const std::set<int> single{12, 18, 27, 30, 33};
    const std::set<int> none{5, 29, 48, 49, 64, 65, 68};
    for (int type : kAdmitted) {
        SCOPED_TRACE(type);
        // Starts from Bands and lets a set override it. The three sets have no type in common, so
        // the order of the three tests does not affect the result.
        XtfSideScanWriter expected = XtfSideScanWriter::Bands;
        if (combined.count(type) != 0) expected = XtfSideScanWriter::Combined;
        if (single.count(type) != 0) expected = XtfSideScanWriter::Single;
        if (none.count(type) != 0) expected = XtfSideScanWriter::None;
        EXPECT_EQ(systemTypeRow(SystemType{type}).traits.xtfSideScan, expected);
    }
}

// The control-bar pages each admitted model makes (the page creation table of the displays
// window, by its transmit page and the pages that go with it); 11 runs as 15.
const std::map<int, PageFamily>& pageFamilies() {
    using PF = PageFamily;
    // Built on the first call and kept until the program ends, so the reference returned stays
    // valid. A type listed twice is reported in whichever test makes that first call. The map
    // names all 54 admitted types, including the vehicle types that have no entry in the view map.
    static const std::map<int, PF> families = byValue<PF>({
        {PF::Receive, {0}},
        {PF::Transmit, {4, 14, 15}},
        {PF::TransmitMardisC, {13, 67}},
        {PF::TransmitMP, {1}},
        {PF::TransmitSAS, {12}},
        {PF::TransmitMardisDF, {30}},
        {PF::TransmitVYR, {18}},
        {PF::TransmitMardis, join({{20, 28, 32}, range(37, 40)})},
        {PF::TransmitDashelMP, {22, 26, 47}},
        {PF::TransmitTesmir, {27, 33}},
        {PF::TransmitUlvain, range(41, 46)},           // with the motion-tolerant channel page
        {PF::TransmitUlvainRemote, {52, 53}},          // without it
        {PF::TransmitUlvainEmbedded, {50, 51}},        // with the sub-bottom pages
        {PF::TransmitSB, {5, 64, 65}},
        {PF::TransmitSBPP, {48, 49, 68}},
        {PF::ReceiveC, {29}},
        {PF::Wendrik3Vehicle, range(54, 56)},
        {PF::Wendrik3, range(57, 59)},
        {PF::GantorB, range(69, 74)},
        {PF::Nemtor3SubBottom, {75}},
        {PF::Nemtor3, {66}},
        {PF::Survey, {62}},
    });
    return families;
}

// The views each admitted model's display document has (its view configuration and settings
// tables): which side-scan pairs, sub-bottom channels and motion-tolerant pair.
const std::map<int, ViewFamily>& viewFamilies() {
    using VF = ViewFamily;
    // Has 51 entries: the admitted types without 54 to 56. Page and view families group the types
    // differently, so one cannot be derived from the other. Types 50 and 52 both have a transmit
    // page of the Ulvain kind, for example, but only 50 has the sub-bottom views.
    static const std::map<int, VF> families = byValue<VF>({
        {VF::TwoChannel, join({{0, 4}, range(13, 15), {20, 22, 26, 28, 32}, range(37, 40), {47, 52, 53, 67}})},
        {VF::Survey, {62}},  // the two pairs without waveforms
        {VF::OneChannel, {1, 12, 18, 30}},
        {VF::ExternalTopside, {29}},  // two pairs; the sub-bottom traces go to views it does not configure
        {VF::TwoChannelSubBottom, {50, 51}},
        {VF::SubBottom, {5, 64, 65}},
        {VF::DualSubBottom, {48, 49, 68}},
        {VF::OneChannelMotion, {27, 33}},
        {VF::TwoChannelMotion, range(41, 46)},
        {VF::ThreeFrequencyMotion, join({range(57, 59), range(69, 74)})},
        {VF::ThreeFrequencySubBottom, {75}},
        {VF::ThreeFrequency, {66}},
    });
    return families;
}

// The two columns against their lists: every admitted type, and None for a type in neither
// (the vehicle types 54-56 have no views of their own).
TEST(SystemTypeTable, PageAndViewFamilies) {
    // A type missing from a map is expected to have None, so this loop catches a family in the
    // table that the lists do not know about, as well as a wrong one.
    for (int type : kAdmitted) {
        SCOPED_TRACE(type);
        const SonarTraits& traits = systemTypeTraits(SystemType{type});
        const auto page = pageFamilies().find(type);
        EXPECT_EQ(traits.pageFamily, page == pageFamilies().end() ? PageFamily::None : page->second);
        const auto view = viewFamilies().find(type);
        EXPECT_EQ(traits.viewFamily, view == viewFamilies().end() ? ViewFamily::None : view->second);
    }
    // The loop above starts from the admitted types and would pass over an entry for any other
    // number. Going through the maps in the other direction reports a mistyped or refused type in
    // the lists themselves.
    for (const auto& [type, family] : pageFamilies()) {
        EXPECT_NE(std::find(kAdmitted.begin(), kAdmitted.end(), type), kAdmitted.end()) << "page list names " << type;
    }
    for (const auto& [type, family] : viewFamilies()) {
        EXPECT_NE(std::find(kAdmitted.begin(), kAdmitted.end(), type), kAdmitted.end()) << "view list names " << type;
    }
}

// Every trait of a row, one per line, so that a failing comparison names the field.
std::string describe(const SonarTraits& t) {
    // Builds text instead of comparing the records directly, so a failure prints both versions and
    // the differing line can be read off. A trait with no line here is not compared at all, so a
    // new one in SonarTraits has to be added to this function as well.
    std::string out;
    // One wide integer parameter serves flags, plain numbers and enums alike. Flags print as 0 or
    // 1 and enums as their underlying number.
    auto field = [&](const char* name, long long value) {
        out += std::string(name) + "=" + std::to_string(value) + "\n";
    };
    // Scoped enums do not convert to a number by themselves, hence the casts here; the flags and
    // plain numbers further down need none.
    field("pageFamily", static_cast<int>(t.pageFamily));
    field("viewFamily", static_cast<int>(t.viewFamily));
    field("scaleBands", static_cast<int>(t.scaleBands));
    field("scaleLabels", static_cast<int>(t.scaleLabels));
    field("slotLayout", static_cast<int>(t.slotLayout));
    field("sampleWindow", static_cast<int>(t.sampleWindow));
    field("sonarLink", static_cast<int>(t.sonarLink));
    field("xtf", static_cast<int>(t.xtf));
    field("xtfSideScan", static_cast<int>(t.xtfSideScan));
    field("bottomTrack", static_cast<int>(t.bottomTrack));
    field("remoteDiagnostics", static_cast<int>(t.remoteDiagnostics));
    field("externalTrigger", static_cast<int>(t.externalTrigger));
    // The accepted sonar types are read through acceptsSonarType and written as a list of numbers,
    // which is easier to compare by eye than the stored set. Type 45, which accepts 38 alone,
    // gives "acceptedSonarTypes=38,". The loop covers 0 to 63, the same range the connection check
    // test uses.
    out += "acceptedSonarTypes=";
    for (int s = 0; s < 64; ++s) {
        if (t.acceptsSonarType(static_cast<uint32_t>(s))) out += std::to_string(s) + ",";
    }
    out += "\n";
    field("frequencyTwin", t.frequencyTwin);
    field("subBottomTransducers", t.subBottomTransducers);
    field("playbackOnly", t.playbackOnly);
    field("surveyEdition", t.surveyEdition);
    field("externalTopsideEdition", t.externalTopsideEdition);
    field("remoteTopside", t.remoteTopside);
    field("embedded", t.embedded);
    field("threeFrequency", t.threeFrequency);
    field("motionTolerantSideScan", t.motionTolerantSideScan);
    field("dualFrequencySubBottom", t.dualFrequencySubBottom);
    field("multiPingController", t.multiPingController);
    field("recordsBathymetry", t.recordsBathymetry);
    field("multiplexedSideScan", t.multiplexedSideScan);
    field("iceProfiling", t.iceProfiling);
    field("rangesInYards", t.rangesInYards);
    field("writesSubBottomTraceFile", t.writesSubBottomTraceFile);
    field("alternateCompanionPorts", t.alternateCompanionPorts);
    field("ownAboutBox", t.ownAboutBox);
    field("onePpsEdgeFix", t.onePpsEdgeFix);
    field("sedimentSpeedIsWater", t.sedimentSpeedIsWater);
    field("navigationOverrides", t.navigationOverrides);
    field("coverageAndTargets", t.coverageAndTargets);
    field("timeFromSonar", t.timeFromSonar);
    field("clockSetByDefault", t.clockSetByDefault);
    field("controllerBottomTrackOption", t.controllerBottomTrackOption);
    field("keepsNavigationOnBathymetry", t.keepsNavigationOnBathymetry);
    field("magentaSubBottomScale", t.magentaSubBottomScale);
    field("fasterBathyProcessingByDefault", t.fasterBathyProcessingByDefault);
    field("farBathyBlankingByDefault", t.farBathyBlankingByDefault);
    field("eightElementBathyArrays", t.eightElementBathyArrays);
    field("bathyDisplayCommands", static_cast<int>(t.bathyDisplayCommands));
    return out;
}

// The sonar types each admitted model takes without a word, from the connection check's table:
// per sonar type, the system types that accept it.
TEST(SystemTypeTable, AcceptedSonarTypesFollowTheConnectionCheck) {
    // Each entry pairs a group of sonar types with the system types that accept them, so the table
    // reads from the sonar's side. The column in the system type table is organised the other way
    // round, which makes this an independent check and not a copy of it.
    const std::vector<std::pair<Types, Types>> table = {
        {{1, 2, 16}, {4, 12, 14, 15, 18, 29, 49, 54, 64}},
        {{3, 4}, {1, 29}},
        {{5, 9}, {5, 29, 48, 54, 64, 65}},
        {{7, 8, 12, 31}, {5, 29, 48, 54, 64, 65}},
        {{11, 17, 30}, {13, 29}},
        {{14}, {5, 29, 48, 54, 65}},
        {{18}, {26, 29}},
        {{19}, {20, 29, 54}},
        {{20}, {29, 31, 54}},
        {{21}, {22, 29, 49, 64}},
        {{23}, {27}},
        {{24}, {30, 54}},
        {{25}, {28, 29, 54, 62}},
        {{26}, {29, 32, 54}},
        {{27}, {33, 54}},
        {{32}, {37, 54}},
        {{33}, {38, 54}},
        {{34}, {39, 49, 54, 64}},
        {{35}, {40, 49, 54, 64}},
        {{36}, {43, 49, 50, 52, 54, 64, 68}},
        {{37}, {44, 49, 51, 53, 55, 64, 68}},
        {{38}, {41, 45, 54}},
        {{39}, {42, 46, 55}},
        {{42}, {75}},
        {{43}, {29, 47, 49, 64}},
        {{45}, {41, 54}},
        {{46}, {42, 55}},
        {{47}, {54, 57, 69, 72}},
        {{48}, {55, 58, 70, 73}},
        {{49}, {56, 59, 71, 74}},
        {{50}, {67}},
        {{51}, {66}},
        {{52}, {68}},
    };
    for (int type : kAdmitted) {
        SCOPED_TRACE(type);
        std::set<int> expected;
        // Collects the sonar types of each entry that names this system type. Type 5 stands in the
        // entries for 5 and 9, for 7, 8, 12 and 31, and for 14, which gives 5, 7, 8, 9, 12, 14 and
        // 31. Type 0 stands in none, so it must accept nothing.
        for (const auto& [sonarTypes, systemTypes] : table)
            if (std::set<int>(systemTypes.begin(), systemTypes.end()).count(type) == 1)
                expected.insert(sonarTypes.begin(), sonarTypes.end());
        const SonarTraits& traits = systemTypeTraits(SystemType{type});
        // Asks about each number from 0 to 63 and not only the expected ones, so a sonar type
        // accepted in excess fails just like one that is missing. Numbers that no entry names,
        // such as 6, must be refused by all admitted types.
        for (uint32_t sonarType = 0; sonarType < 64; ++sonarType)
            EXPECT_EQ(traits.acceptsSonarType(sonarType), expected.count(static_cast<int>(sonarType)) == 1)
                << "sonar type " << sonarType;
    }
}

// The traits of a few models of each kind, written from the number lists the subsystems held
// before the table had trait columns (the page and view columns from their lists above): a slip
// in one of these rows shows here. Types start-up
// refuses keep only what the rules still name them in; a replaced type has none of its own.
TEST(SystemTypeTable, TraitsOfRepresentativeTypes) {
    using Bands = ScaleBands;
    using Labels = ScaleLabels;
    using SL = SlotLayout;
    using SW = SampleWindow;
    using Link = SonarLink;
    using Xtf = XtfRecording;
    using XSS = XtfSideScanWriter;
    using BT = BottomTrackChoice;
    using RD = RemoteDiagnostics;
    using ET = ExternalTrigger;
    // clang-format off
    const std::vector<std::pair<int, SonarTraits>> rows = {
        {0, {.scaleBands = Bands::Classic,
             .scaleLabels = Labels::Classic, .slotLayout = SL::Playback, .sonarLink = Link::Playback,
             .xtf = Xtf::DualFrequency, .playbackOnly = true, .sedimentSpeedIsWater = true,
             .magentaSubBottomScale = true}},
        {1, {.scaleBands = Bands::ButtonFace,
             .scaleLabels = Labels::Multiplexed, .slotLayout = SL::MultiPulse, .sonarLink = Link::Standard,
             .xtf = Xtf::SingleFrequency, .xtfSideScan = XSS::Combined, .acceptedSonarTypes = sonarTypeSet({3, 4}),
             .multiplexedSideScan = true, .sedimentSpeedIsWater = true}},
        {5, {.slotLayout = SL::SubBottomOnly,
             .sampleWindow = SW::SubBottomOnly, .sonarLink = Link::Third, .xtf = Xtf::SubBottom,
             .xtfSideScan = XSS::None, .bottomTrack = BT::SubBottom, .acceptedSonarTypes = sonarTypeSet({5, 7, 8, 9, 12, 14, 31}),
             .multiPingController = true, .writesSubBottomTraceFile = true, .navigationOverrides = false}},
        {6, {.scaleBands = Bands::ButtonFace, .scaleLabels = Labels::Classic, .sonarLink = Link::Second,
             .xtf = Xtf::PlainAndDualFrequency, .magentaSubBottomScale = true}},
        {11, {}},
        {18, {.scaleBands = Bands::ButtonFace,
              .scaleLabels = Labels::RangeOnly, .slotLayout = SL::SingleSideScan, .sonarLink = Link::Standard,
              .xtf = Xtf::SingleFrequency, .xtfSideScan = XSS::Single, .acceptedSonarTypes = sonarTypeSet({1, 2, 16}),
              .iceProfiling = true, .rangesInYards = true, .sedimentSpeedIsWater = true}},
        {29, {.scaleBands = Bands::Classic,
              .scaleLabels = Labels::Classic, .slotLayout = SL::ExternalTopside, .sonarLink = Link::Standard,
              .xtfSideScan = XSS::None, .acceptedSonarTypes = sonarTypeSet({1, 2, 3, 4, 5, 7, 8, 9, 11, 12, 14, 16, 17, 18, 19, 20,
                                                  21, 25, 26, 30, 31, 43}),
              .externalTopsideEdition = true, .sedimentSpeedIsWater = true, .navigationOverrides = false,
              .coverageAndTargets = false, .magentaSubBottomScale = true}},
        {45, {.scaleBands = Bands::Classic,
              .scaleLabels = Labels::Classic, .slotLayout = SL::BathymetricSideScan, .sonarLink = Link::Standard,
              .xtf = Xtf::BathymetricDualFrequency, .remoteDiagnostics = RD::Off,
              .acceptedSonarTypes = sonarTypeSet({38}), .frequencyTwin = 46, .motionTolerantSideScan = true,
              .recordsBathymetry = true, .onePpsEdgeFix = true, .sedimentSpeedIsWater = true,
              .timeFromSonar = true, .clockSetByDefault = true}},
        {49, {.slotLayout = SL::SubBottomOnly,
              .sampleWindow = SW::SubBottomOnlyAdcFirst, .sonarLink = Link::LocalAlternate, .xtf = Xtf::SubBottom,
              .xtfSideScan = XSS::None, .bottomTrack = BT::PrimaryOrSecondary,
              .acceptedSonarTypes = sonarTypeSet({1, 2, 16, 21, 34, 35, 36, 37, 43}),
              .dualFrequencySubBottom = true, .writesSubBottomTraceFile = true, .alternateCompanionPorts = true,
              .navigationOverrides = false, .coverageAndTargets = false}},
        {54, {.slotLayout = SL::BathymetricWithSubBottom,
              .sampleWindow = SW::SubBottomAndRange, .sonarLink = Link::Local, .xtf = Xtf::Vehicle,
              .remoteDiagnostics = RD::Off,
              .acceptedSonarTypes = sonarTypeSet({1, 2, 5, 7, 8, 9, 12, 14, 16, 19, 20, 24, 25, 26, 27, 31,
                                                  32, 33, 34, 35, 36, 38, 45, 47}),
              .threeFrequency = true, .recordsBathymetry = true, .sedimentSpeedIsWater = true,
              .coverageAndTargets = false, .fasterBathyProcessingByDefault = true,
              .bathyDisplayCommands = BathyDisplayCommands::None}},
        {62, {.scaleBands = Bands::Classic,
              .scaleLabels = Labels::Classic, .slotLayout = SL::Survey, .sonarLink = Link::Standard,
              .xtf = Xtf::DualFrequency, .remoteDiagnostics = RD::Off, .acceptedSonarTypes = sonarTypeSet({25}),
              .surveyEdition = true, .ownAboutBox = true, .sedimentSpeedIsWater = true,
              .navigationOverrides = false}},
        {63, {}},
        {68, {.slotLayout = SL::SubBottomOnly,
              .sampleWindow = SW::SubBottomOnly, .sonarLink = Link::Standard, .xtf = Xtf::SubBottom,
              .xtfSideScan = XSS::None, .bottomTrack = BT::PrimaryOrSecondary, .externalTrigger = ET::WithExternalKavrin,
              .acceptedSonarTypes = sonarTypeSet({36, 37, 52}), .dualFrequencySubBottom = true,
              .multiPingController = true, .writesSubBottomTraceFile = true, .navigationOverrides = false}},
        {72, {.scaleBands = Bands::ThreeFrequency,
              .slotLayout = SL::BathymetricWithSubBottom, .sampleWindow = SW::SubBottomAndRange,
              .sonarLink = Link::RemoteTopside, .xtf = Xtf::AllFrequencies, .bottomTrack = BT::SubBottomOrSideScan,
              .remoteDiagnostics = RD::Off, .acceptedSonarTypes = sonarTypeSet({47}), .remoteTopside = true,
              .threeFrequency = true, .motionTolerantSideScan = true, .writesSubBottomTraceFile = true,
              .sedimentSpeedIsWater = true, .controllerBottomTrackOption = true,
              .keepsNavigationOnBathymetry = true, .fasterBathyProcessingByDefault = true,
              .farBathyBlankingByDefault = true}},
        {75, {.scaleBands = Bands::ThreeFrequency, .slotLayout = SL::BathymetricWithSubBottom,
              .sampleWindow = SW::SubBottomAndRange, .sonarLink = Link::Standard, .xtf = Xtf::AllFrequencies,
              .bottomTrack = BT::SubBottomOrSideScan, .remoteDiagnostics = RD::Off,
              .acceptedSonarTypes = sonarTypeSet({42}), .threeFrequency = true, .writesSubBottomTraceFile = true,
              .sedimentSpeedIsWater = true}},
        {76, {}},
        {-1, {}},
    };
    // clang-format on
    for (auto [type, expected] : rows) {
        // The page and view columns as their own lists give them (PageAndViewFamilies).
        if (const auto page = pageFamilies().find(type); page != pageFamilies().end()) expected.pageFamily = page->second;
        // The expected record is a copy of its entry, so filling in the families leaves the list
        // unchanged. Types found in neither map keep the default families. For 11, 63, 76 and -1
        // the whole record stays at its defaults, which shows that the traits lookup, unlike
        // systemTypeRow, does not lead from 11 to the row of 15.
        if (const auto view = viewFamilies().find(type); view != viewFamilies().end()) expected.viewFamily = view->second;
        // Fields left out of an entry above are compared too, with their default values. A trait
        // switched on in the table but not named in the entry therefore fails here.
        EXPECT_EQ(describe(systemTypeTraits(SystemType{type})), describe(expected)) << "type " << type;
    }
    // The application object asks the row of its type.
    COkarn2App app;
    // The type is assigned directly, without applying a row, so traits() has to go by the current
    // systemType and cannot rely on something stored when a row was applied.
    app.systemType = SystemType{72};
    // Comparing addresses shows that the application object hands out the table's own record and
    // not a copy, so the reference remains valid independently of the application object.
    EXPECT_EQ(&app.traits(), &systemTypeTraits(SystemType{72}));
}

}  // namespace
}  // namespace qv
