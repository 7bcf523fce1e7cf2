#pragma once
// The "Connection Information" windows: the traffic counters of the topside links through which
// peer programs take the sonar's commands and data, and of the two survey-software outputs.
// Five variants, one per group of system types (a frame trait); each shows pairs of counter
// boxes, every box the eight fields of one connection, refreshed while the window is visible.
// The counters are the links' atomics, read without locking. User-interface thread only.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/FrameTraits.h"
#include "mainframe/ChildWindowTable.h"
#include "mainframe/WindowCommandTable.h"
#include "ui/FormLayout.h"
#include "ui/FormModel.h"

namespace qv {

namespace topside {
class TopsideState;
}

// The states the windows read: topside links 0..4, then the SituationData and NMEAData
// outputs. A missing one reads as zeros.
enum class ConnectionSource : uint8_t { Link0, Link1, Link2, Link3, Link4, Situation, Nmea };
inline constexpr int kConnectionSources = 7;
using ConnectionStates = std::array<const topside::TopsideState*, kConnectionSources>;

// One box: its caption, the state and the half (command or data) that feed it. Its position in
// the window chooses its control ids.
struct ConnectionBox {
    std::string_view caption;
    ConnectionSource source;
    bool data;
};

// A heading above a pair of boxes (empty: the pair stands without a frame).
struct ConnectionPair {
    std::string_view heading;
    ConnectionBox first;
    ConnectionBox second;
};

struct ConnectionWindowSpec {
    ConnectionWindow kind;
    ChildRow row;
    std::string_view className;
    std::vector<ConnectionPair> pairs;
};

// The eight fields of a box, in label order.
inline constexpr int kConnectionFields = 8;
inline constexpr std::array<std::string_view, kConnectionFields> kConnectionLabels = {
    "Connections:", "Disconnections:", "Messages In:", "Messages Out:",
    "Bytes In:",    "Bytes Out:",      "Port:",        "Dropped:"};
// The control ids of the box at each position (the counters in label order, the port, dropped).
inline constexpr int kConnectionPositions = 8;
extern const std::array<std::array<int, kConnectionFields>, kConnectionPositions> kConnectionIds;

// A variant; singleLink: the topside link the one-link window shows.
ConnectionWindowSpec connectionWindowSpec(ConnectionWindow kind, int singleLink);
// The variant of a system type, with the link its one-link window shows.
ConnectionWindowSpec connectionWindowSpec(SystemType systemType);

// The shown texts of one connection: the counters as remainders of signed division (connections
// and disconnections modulo 10^8, messages and dropped modulo 10^9, bytes modulo 10^14).
std::array<std::string, kConnectionFields> connectionFieldTexts(const topside::TopsideState* state, bool data);

ui::FormLayout connectionInfoLayout(const ConnectionWindowSpec& spec);

class ConnectionInfoModel final : public ui::FormModel {
public:
    ConnectionInfoModel(ConnectionWindowSpec spec, const ConnectionStates& states);

    // Every field of every box from the counters at this moment, then into the controls.
    void refresh() override;
    void loadSettings() override;

    const ConnectionWindowSpec& spec() const { return spec_; }
    // The text of a control (for tests and the window's exchange).
    const std::string& text(int position, int field) const {
        return texts_[static_cast<size_t>(position)][static_cast<size_t>(field)];
    }

private:
    void format();

    ConnectionWindowSpec spec_;
    ConnectionStates states_;
    std::array<std::array<std::string, kConnectionFields>, kConnectionPositions> texts_{};
};

}  // namespace qv
