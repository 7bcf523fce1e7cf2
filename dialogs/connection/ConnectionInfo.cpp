/*
 * Chooses which links a connection window shows and turns their counters into text.
 * connectionWindowSpec builds the list of box pairs, and a box's place in that list picks its row
 * in kConnectionIds. The layout, the model's constructor and format walk the list in the same
 * order, two positions per pair, so control, caption and counter match only while that order is
 * shared. On a refresh the model reprints its texts from the link states and then lets the base
 * form run its own pass.
 */
#include "dialogs/connection/ConnectionInfo.h"

#include <utility>

#include "core/topside/TopsideState.h"

namespace qv {

// Indexed by position, then by field in the order of kConnectionLabels. The numbers are not
// consecutive within a row: the third row jumps from 1187 to 1190 because 1188 and 1189 are the
// dropped counts of the first two.
const std::array<std::array<int, kConnectionFields>, kConnectionPositions> kConnectionIds = {{
    {1172, 1173, 1174, 1175, 1176, 1177, 1184, 1188},
    {1178, 1179, 1180, 1181, 1182, 1183, 1185, 1189},
    {1186, 1187, 1190, 1191, 1192, 1193, 1200, 1202},
    {1194, 1195, 1196, 1197, 1198, 1199, 1201, 1203},
    {1204, 1205, 1206, 1207, 1208, 1209, 1216, 1218},
    {1210, 1211, 1212, 1213, 1214, 1215, 1217, 1219},
    {1220, 1221, 1222, 1223, 1224, 1225, 1232, 1234},
    {1226, 1227, 1228, 1229, 1230, 1231, 1233, 1235},
}};

namespace {

using S = ConnectionSource;

// Both boxes read the same link, commands on the left and data on the right. The pair keeps only a
// view of the heading, so the text must outlive it, as a literal does.
ConnectionPair sonarPair(std::string_view heading, S link) {
    return {heading, {"Sonar Control", link, false}, {"Sonar Data", link, true}};
}

// The survey-software outputs send only: their data connection is what they have.
const ConnectionPair kHypackPair{{}, {"Hypack RTK Output", S::Nmea, true}, {"Hypack Navigation Output", S::Situation, true}};

// The division is signed, so a counter of 2^63 or more would print as a negative number. With a
// modulus of 10^8, 123456789 prints as 23456789.
std::string remainder(uint64_t value, int64_t modulus) {
    return std::to_string(static_cast<int64_t>(value) % modulus);
}

}  // namespace

ConnectionWindowSpec connectionWindowSpec(SystemType systemType) {
    const FrameTraits& traits = frameTraits(systemType);
    return connectionWindowSpec(traits.connectionWindow, traits.connectionLink);
}

// singleLink matters for the one-link window alone, where 1 selects Link1 and any other value
// Link0.
ConnectionWindowSpec connectionWindowSpec(ConnectionWindow kind, int singleLink) {
    const ChildRow row = childRowOf(kind);
    ConnectionWindowSpec spec{kind, row, childRowSpec(row).className, {}};
    switch (kind) {
        case ConnectionWindow::Single:
            spec.pairs = {sonarPair("External Topside Interface", singleLink == 1 ? S::Link1 : S::Link0)};
            break;
        case ConnectionWindow::Pair:
            spec.pairs = {sonarPair("External Sidescan Interface", S::Link0),
                          sonarPair("External Sub-Bottom Interface", S::Link1)};
            break;
        case ConnectionWindow::Tesmir:
            spec.pairs = {sonarPair("External Bathymetric Interface", S::Link0), kHypackPair};
            break;
        case ConnectionWindow::Four:
            // Reading order of the window: the sub-bottom link and interface 1 above, interfaces
            // 2 and 3 below.
            spec.pairs = {sonarPair("External Sub-Bottom Interface", S::Link1), sonarPair("External Interface 2", S::Link2),
                          sonarPair("External Interface 1", S::Link3), sonarPair("External Interface 3", S::Link4)};
            break;
        case ConnectionWindow::WendrikSB:
            spec.pairs = {sonarPair("External Bathymetric Interface", S::Link0), kHypackPair,
                          {{}, {"Sub-Bottom Control", S::Link1, false}, {"Sub-Bottom Data", S::Link1, true}}};
            break;
    }
    return spec;
}

std::array<std::string, kConnectionFields> connectionFieldTexts(const topside::TopsideState* state, bool data) {
    // A source without a state still fills its box, with zeros in all eight fields.
    if (!state) return {"0", "0", "0", "0", "0", "0", "0", "0"};
    const net::SocketStats& s = data ? state->dataStats : state->commandStats;
    // The data flag has to choose the drop counter as well as the statistics, or a box would mix
    // the two halves of a link.
    const int32_t dropped = (data ? state->dataDrops : state->commandDrops).load();
    // Each counter is loaded separately, so the eight texts are not one consistent snapshot while
    // traffic runs. The moduli limit the width: a byte count of 100000000000123 prints as 123.
    return {remainder(s.connects.load(), 100'000'000),
            remainder(s.disconnects.load(), 100'000'000),
            remainder(s.messagesReceived.load(), 1'000'000'000),
            remainder(s.messagesSent.load(), 1'000'000'000),
            remainder(s.bytesReceived.load(), 100'000'000'000'000),
            remainder(s.bytesSent.load(), 100'000'000'000'000),
            std::to_string(s.statusValue.load()),
            std::to_string(dropped % 1'000'000'000)};
}

ui::FormLayout connectionInfoLayout(const ConnectionWindowSpec& spec) {
    ui::FormLayout layout;
    int position = 0;
    for (const ConnectionPair& pair : spec.pairs) {
        ui::LayoutGroup group{.title = pair.heading, .grid = true};
        group.rows.push_back({{0, ""}, {0, pair.first.caption}, {0, pair.second.caption}});
        // A pair takes two rows of the id table, so a spec may hold at most four pairs; the
        // four-interface window uses all eight rows.
        const auto& first = kConnectionIds[static_cast<size_t>(position)];
        const auto& second = kConnectionIds[static_cast<size_t>(position + 1)];
        for (size_t f = 0; f < kConnectionFields; ++f)
            group.rows.push_back({{0, kConnectionLabels[f]}, {first[f], {}, true}, {second[f], {}, true}});
        layout.groups.push_back(std::move(group));
        position += 2;
    }
    return layout;
}

// The state pointers are copied and read again on each format, so the states must outlive the
// model.
ConnectionInfoModel::ConnectionInfoModel(ConnectionWindowSpec spec, const ConnectionStates& states)
    : spec_(std::move(spec)), states_(states) {
    for (size_t position = 0; position < 2 * spec_.pairs.size() && position < kConnectionPositions; ++position)
        for (size_t f = 0; f < kConnectionFields; ++f) {
            // Binds the string that format later assigns in place, so the binding does not need
            // renewing.
            const int id = kConnectionIds[position][f];
            addControl(id, ui::ControlKind::Text);
            bindText(id, texts_[position][f]);
        }
}

void ConnectionInfoModel::format() {
    size_t position = 0;
    for (const ConnectionPair& pair : spec_.pairs) {
        for (const ConnectionBox* box : {&pair.first, &pair.second}) {
            // Stops at the same limit as the constructor, which keeps the index inside texts_.
            if (position >= kConnectionPositions) return;
            texts_[position++] = connectionFieldTexts(states_[static_cast<size_t>(box->source)], box->data);
        }
    }
}

void ConnectionInfoModel::loadSettings() {
    format();
    pushPending_ = true;
}

void ConnectionInfoModel::refresh() {
    // No change detection: the counters are shown as they stand on every pass.
    loadSettings();
    // Comes after the reload, so the base pass finds the new texts and the pending flag already
    // set.
    FormModel::refresh();
}

}  // namespace qv
