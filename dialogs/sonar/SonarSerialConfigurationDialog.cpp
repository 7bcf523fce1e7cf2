/*
 * Lists the sonar's serial and network ports, one group of controls per port, and sends the
 * operator's changes back. Refresh watches the link word and the system information's change
 * count, loadPorts copies the reported records into ports_ and the controls, and showPort decides
 * what is visible and enabled. A click or list selection edits the record in ports_ first and then
 * sends that whole record. The index k ties together a record, its serial_ flag and its row of
 * control ids.
 */
#include "dialogs/sonar/SonarSerialConfigurationDialog.h"

#include <cstdio>

#include "common/messages/MessageTypes.h"
#include "common/serial/SerialBaudRates.h"

namespace qv {

// Row k belongs to record k. The ids do not run evenly (the first column goes from 1631 to 1660),
// so they have to be looked up and cannot be computed. They must stay distinct, because the
// handlers find the port by its control id.
const std::array<SonarPortIds, kSonarPortGroups> kSonarPortIds = {{
    {1628, 1219, 1612, 1613, 1614, 1615, 1693, 1632, 1633, 1634, 1635, 1685},
    {1629, 1220, 1616, 1617, 1618, 1619, 1694, 1636, 1637, 1638, 1639, 1686},
    {1630, 1221, 1620, 1621, 1622, 1623, 1695, 1640, 1641, 1642, 1643, 1687},
    {1631, 1222, 1624, 1625, 1626, 1627, 1696, 1644, 1645, 1646, 1647, 1688},
    {1660, 1223, 1649, 1650, 1662, 1663, 1697, 1658, 1661, 1657, 1659, 1689},
    {1667, 1224, 1651, 1652, 1669, 1670, 1698, 1665, 1668, 1664, 1666, 1690},
    {1674, 1225, 1653, 1654, 1676, 1677, 1699, 1672, 1675, 1671, 1673, 1691},
    {1681, 1226, 1655, 1656, 1683, 1684, 1700, 1679, 1682, 1678, 1680, 1692},
}};

// Code 1 is absent, so from the second entry on the position is the code less one.
// sonarParserIndex relies on this order without gaps: a new entry in the middle would shift the
// selections after it.
const std::array<SonarParserItem, 26> kSonarParsers = {{
    {0, "None"},
    {2, "Paroscientific Pressure Meter"},
    {3, "EM1000 / EM3000 format - Binary Heading, Roll, Pitch, Heave without breaks"},
    {4, "NMEA / TSS1 - Time, Position, Heading, Roll, Pitch, Heave "},
    {5, "No Parsing - generates time stamped ASCII messages"},
    {6, "RDI DVL"},
    {7, "ASCII OCTANS"},
    {8, "AML Smart CTD"},
    {9, "Valeport Mini SVS / AML SV-Xchange - Sound Velocity"},
    {10, "SEA BIRD SBE50"},
    {11, "SEA BIRD SBE49"},
    {12, "Falmouth Pressure Sensor"},
    {13, "TSS Motion Sensor - Native Binary Format - Heading, Roll, Pitch, Heave"},
    {14, "Tritech Altimeter"},
    {15, "3DMGX2 IMU"},
    {16, "Paroscientific Depth Sensor"},
    {17, "Phins - Binary Navigation and Attitude"},
    {18, "Ocean Server - $OHPR - Heading, Roll, Pitch"},
    {19, "SBG IG500 IMU - Binary Heading, Roll, Pitch"},
    {20, "POS MV"},
    {21, "OKD"},
    {22, "Sonardyne LNAV"},
    {23, "3DMGX4 IMU"},
    {24, "IXBLUE STD BIN V2 and V3"},
    {25, "Generic SVS - requires special configuration in SonarSerial.INI"},
    {26, "Prime Digital Compass"},
}};

// Code 2 gives index 1 and code 26 gives index 25. Code 0, the missing 1 and values outside the
// table give index 0, "None".
int sonarParserIndex(int32_t code) { return code >= 2 && code <= 26 ? code - 1 : 0; }

namespace {

// Text beyond 95 characters is cut off, since snprintf keeps the last byte of the buffer for the
// terminator.
std::string printed(const char* format, auto... values) {
    char text[96];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

}  // namespace

SonarSerialConfigurationDialog::SonarSerialConfigurationDialog(SonarOptionAccess& sonar) : sonar_(sonar) {
    addControl(kSonarOptionStatus, ui::ControlKind::Text);
    for (int k = 0; k < kSonarPortGroups; ++k) {
        const SonarPortIds& ids = kSonarPortIds[static_cast<size_t>(k)];
        addControl(ids.group, ui::ControlKind::Group, printed("Port %d", k + 1));
        addControl(ids.channelLabel, ui::ControlKind::Label, "Channel:");
        addControl(ids.kindLabel, ui::ControlKind::Label, "Type:");
        addControl(ids.baudLabel, ui::ControlKind::Label, "Baud Rate:");
        addControl(ids.parserLabel, ui::ControlKind::Label, "Parser:");
        addControl(ids.portLabel, ui::ControlKind::Label, "Port:");
        addControl(ids.channelText, ui::ControlKind::Text);
        addControl(ids.kindText, ui::ControlKind::Text);
        addControl(ids.portText, ui::ControlKind::Text);
        addControl(ids.enabled, ui::ControlKind::Check, "Enabled");
        // Baud and parser commit on selection end, and on cancel and focus loss once the
        // operator moved the selection (an unknown parser shown as "None" stays).
        addList(ids.baud).reportOnLeave = true;
        ui::FormControl& parser = addList(ids.parser);
        parser.reportOnLeave = true;
        // The parser choices are the same for each port and are filled once here; the baud lists
        // wait for loadPorts, which fills them for serial ports. An item and its code share one
        // index, which onSelectItem uses to get back from the selection to the code.
        for (const SonarParserItem& item : kSonarParsers) {
            parser.items.emplace_back(item.text);
            parser.itemCodes.push_back(item.code);
        }
    }
    buildToolTips();
    showPorts();
}

void SonarSerialConfigurationDialog::buildToolTips() {
    tipTexts_.clear();
    tips_.clear();
    // Room for all the texts at once, three per group. The tips refer to strings inside this
    // vector, and a reallocation while it grows would move them.
    tipTexts_.reserve(3 * kSonarPortGroups);
    tips_.push_back({1, "Close this dialog"});
    for (int k = 0; k < kSonarPortGroups; ++k) {
        const SonarPortIds& ids = kSonarPortIds[static_cast<size_t>(k)];
        // The tips name the channel from the record, whereas the group title counts positions, so
        // "Port 1" can carry tips for another channel number.
        const int channel = ports_[static_cast<size_t>(k)].channel();
        tipTexts_.push_back(printed("Channel %d Active when checked", channel));
        tips_.push_back({ids.enabled, tipTexts_.back()});
        tipTexts_.push_back(printed("Select Baud Rate for Channel %d", channel));
        tips_.push_back({ids.baud, tipTexts_.back()});
        tipTexts_.push_back(printed("Select Parser for Channel %d", channel));
        tips_.push_back({ids.parser, tipTexts_.back()});
    }
    setToolTips(tips_);
}

void SonarSerialConfigurationDialog::loadPorts() {
    SystemInfoSnapshot live = sonar_.liveSystemInfo();
    // Without a snapshot nothing is touched. After a link change loaded_ is then still false, so
    // the next refresh tries again.
    if (!live) return;
    // A body that does not hold every record it announces lists no port.
    const std::vector<SonarPortRecord> records = sonarPortRecords(*live, kSonarPortGroups);
    // The count indexes ports_, serial_ and the id table, so it must not exceed kSonarPortGroups,
    // the limit passed in the call above.
    count_ = static_cast<int>(records.size());
    for (int k = 0; k < count_; ++k) {
        const SonarPortRecord& record = records[static_cast<size_t>(k)];
        const SonarPortIds& ids = kSonarPortIds[static_cast<size_t>(k)];
        ports_[static_cast<size_t>(k)] = record;
        member(ids.channelText).text = printed("%d", record.channel());
        if (record.kind() == SonarPortRecord::NoPort) {
            member(ids.portText).text = "???";
            serial_[static_cast<size_t>(k)] = false;
        } else if (record.serial()) {
            member(ids.portText).text = printed("%d", record.port());
            ui::FormControl& baud = member(ids.baud);
            // Ports are loaded again whenever the system information changes, so the old rates go
            // first or the list would grow with duplicates.
            baud.items.clear();
            baud.itemCodes.clear();
            for (int rate : kSerialBaudRates) {
                baud.items.push_back(printed("%6d", rate));
                baud.itemCodes.push_back(rate);
            }
            baud.value = serialBaudRateIndex(record.baud(), 0);
            serial_[static_cast<size_t>(k)] = true;
        } else if (record.network()) {
            const auto a = record.address();
            member(ids.portText).text = printed("%d.%d.%d.%d - %d", a[0], a[1], a[2], a[3], record.port());
            serial_[static_cast<size_t>(k)] = false;
        }
        member(ids.kindText).text = std::string(sonarPortKindName(record.kind()));
        member(ids.enabled).value = record.enabled() ? 1 : 0;
        // A code not in the table shows as "None", but the record keeps the reported code, so
        // sending another change of this port does not alter its parser.
        member(ids.parser).value = sonarParserIndex(record.parser());
    }
    // Has to follow the loop, because the tips take their channel numbers from the records just
    // stored.
    buildToolTips();
    loaded_ = true;
}

void SonarSerialConfigurationDialog::showPort(int k) {
    const SonarPortIds& ids = kSonarPortIds[static_cast<size_t>(k)];
    // With a count of 3, groups 0 to 2 are shown and the rest are hidden; with -1 even group 0 is
    // past the end, so none is shown.
    if (k >= count_) {
        // The group box itself is only hidden: greyed, it would grey every control inside it.
        const std::initializer_list<int> controls = {ids.enabled,      ids.baud,      ids.parser,    ids.channelText,
                                                     ids.kindText,     ids.portText,  ids.channelLabel, ids.kindLabel,
                                                     ids.baudLabel,    ids.parserLabel, ids.portLabel};
        enable(controls, false);
        show(controls, false);
        show({ids.group}, false);
        return;
    }
    const bool serial = serial_[static_cast<size_t>(k)];
    const SonarPortRecord& record = ports_[static_cast<size_t>(k)];
    enable({ids.channelLabel, ids.kindLabel, ids.parserLabel, ids.portLabel}, true);
    show({ids.group, ids.channelLabel, ids.kindLabel, ids.parserLabel, ids.portLabel, ids.channelText, ids.kindText,
          ids.portText, ids.enabled, ids.parser},
         true);
    enable({ids.baudLabel}, serial);
    show({ids.baudLabel, ids.baud}, serial);
    // A fixed port can be read but not changed: its controls stay visible and are greyed, whatever
    // its enabled state.
    if (record.fixed()) {
        enable({ids.enabled, ids.channelText, ids.kindText, ids.portText, ids.baud, ids.parser}, false);
        return;
    }
    // An unchecked port greys its texts and lists but keeps the check box usable, otherwise it
    // could not be switched on again. The baud list needs both the check and a serial port.
    const bool on = member(ids.enabled).value != 0;
    enable({ids.enabled}, true);
    enable({ids.channelText, ids.kindText, ids.portText, ids.parser}, on);
    enable({ids.baud}, on && serial);
}

void SonarSerialConfigurationDialog::showPorts() {
    // A negative count means that no ports have been loaded since the link word last changed; zero
    // means that the sonar's information was read and listed none.
    member(kSonarOptionStatus).text = count_ < 0 ? kSonarNotConnected : count_ == 0 ? "No Valid Ports" : "";
    for (int k = 0; k < kSonarPortGroups; ++k) showPort(k);
}

void SonarSerialConfigurationDialog::refresh() {
    const int32_t link = sonar_.commandLinkWord();
    // Ports read over an earlier connection are forgotten. Clearing loaded_ matters as well: the
    // change count may be the same as before, and the test below would then skip the reload.
    if (link != seenLink_) {
        count_ = -1;
        loaded_ = false;
        seenLink_ = link;
    }
    const int32_t change = sonar_.systemInfoChangeCount();
    // An unchanged count ends the refresh only once ports were loaded. Until then each refresh
    // passes through, so information that arrives late is still picked up.
    if (change == seenChange_ && loaded_) return;
    seenChange_ = change;
    // A link that went down has changed its word, so the count is already -1 here and showPorts
    // hides the groups.
    if ((link & 1) != 0) loadPorts();
    showPorts();
    updateData(false);
}

// Sends the complete record and not just the changed field, so the caller must have updated ports_
// before; the other fields go out as last loaded or edited.
void SonarSerialConfigurationDialog::send(int k) {
    const SonarPortRecord& record = ports_[static_cast<size_t>(k)];
    sonar_.post(SonarSerialConfigMessage, CommandSet, SubsystemSonarSerial, static_cast<uint8_t>(record.channel()),
                record.bytes());
}

void SonarSerialConfigurationDialog::onClick(int id) {
    for (int k = 0; k < count_; ++k) {
        const SonarPortIds& ids = kSonarPortIds[static_cast<size_t>(k)];
        if (id != ids.enabled) continue;
        SonarPortRecord& record = ports_[static_cast<size_t>(k)];
        const bool checked = member(ids.enabled).value != 0;
        // The check value goes back to what the record says and no command is sent.
        if (record.fixed()) {
            member(ids.enabled).value = record.enabled() ? 1 : 0;
            return;
        }
        // A check that already matches the record sends nothing.
        if (checked == record.enabled()) return;
        record.setEnabled(checked);
        send(k);
        // The port's controls follow the check at once, not only when the sonar reports back.
        showPort(k);
        return;
    }
}

void SonarSerialConfigurationDialog::onSelectItem(int id, int index) {
    for (int k = 0; k < count_; ++k) {
        const SonarPortIds& ids = kSonarPortIds[static_cast<size_t>(k)];
        if (id != ids.baud && id != ids.parser) continue;
        const ui::FormControl& list = member(id);
        // A negative index, as for a list without a selection, or one past the end is dropped
        // before it can reach itemCodes.
        if (index < 0 || index >= static_cast<int>(list.itemCodes.size())) return;
        const int code = list.itemCodes[static_cast<size_t>(index)];
        SonarPortRecord& record = ports_[static_cast<size_t>(k)];
        if (id == ids.baud) {
            if (code == record.baud()) return;
            record.setBaud(code);
        } else {
            // The comparison is with the record's code, not with the entry shown: a port with
            // unknown code 40 shows "None", and choosing "None" on purpose still sends 0. Choosing
            // the parser already set sends nothing.
            if (code == record.parser()) return;
            record.setParser(code);
        }
        send(k);
        return;
    }
}

ui::FormLayout sonarSerialConfigurationLayout() {
    ui::FormLayout layout;
    layout.stacked = true;
    layout.groups.push_back(ui::LayoutGroup{.rows = {{{.id = kSonarOptionStatus, .stretch = true}}}});
    for (const SonarPortIds& ids : kSonarPortIds) {
        // A group is laid out for each possible port, since the number present is not known here;
        // showPort hides the unused ones later, which is why the box gets an id of its own.
        layout.groups.push_back(ui::LayoutGroup{
            .id = ids.group,
            .rows = {{{.id = ids.channelLabel},
                      {.id = ids.channelText},
                      {.id = ids.kindLabel},
                      {.id = ids.kindText},
                      {.id = ids.portLabel},
                      {.id = ids.portText}},
                     {{.id = ids.enabled},
                      {.id = ids.baudLabel},
                      {.id = ids.baud},
                      {.id = ids.parserLabel},
                      {.id = ids.parser, .stretch = true}}}});
    }
    return layout;
}

}  // namespace qv
