#pragma once
// One port entry of the serial settings (the serial output and each remote serial bridge):
// the local COM port and its line settings. Every field is atomic: the user-interface thread
// sets them and the port's thread reads them at its next open.
//
// The setters take only valid values (a value outside is ignored) and count each value they
// take in changeCount.

#include <atomic>
#include <cstdint>
#include <string>

namespace qv::settings {
class ProfileSection;
}

namespace qv {

class SerialPortEntry {
public:
    static constexpr int kDefaultBaud = 9600;
    static constexpr int kDefaultParity = 2;  // none
    static constexpr int kDefaultDataBits = 8;
    static constexpr int kDefaultInterval = 100;
    static constexpr int kMinInterval = 5, kMaxInterval = 1000;

    std::atomic<int32_t> active{0};
    std::atomic<int32_t> baud{kDefaultBaud};
    std::atomic<int32_t> parity{kDefaultParity};     // 0 even, 1 odd, 2 none, 3 mark, 4 space
    std::atomic<int32_t> dataBits{kDefaultDataBits};
    std::atomic<int32_t> interval{kDefaultInterval}; // ms the port's thread waits for a message per pass
    std::atomic<int32_t> logicalPort{-1};            // the sonar-side channel of a bridge; -1 the COM number
    std::atomic<int32_t> port{-1};                   // COM 1..255; -1 or 0 none
    std::atomic<int32_t> changeCount{0};

    // "port", (with logical) "logicalPort", "baud", "parity", "dataBits", "interval"; a port
    // above 0 marks the entry active.
    void load(settings::ProfileSection& section, bool logical);
    void save(settings::ProfileSection& section, bool logical) const;

    void setBaud(int value);         // the eight rates
    void setPort(int value);         // 0..255
    void setLogicalPort(int value);  // any
    void setParity(int value);       // 0..4
    void setDataBits(int value);     // 5..8
    void setInterval(int value);     // 5..1000
    void setActive(int value);       // 0 or 1

    // The wait of one pass as the port's thread uses it: the interval within 5..1000, so a
    // stored 0 cannot make the thread spin nor a negative value wait for ever.
    int passInterval() const;
    // The settings text "baud,parity,data,1" of the entry.
    std::string settingsText() const;
    // The channel a bridge entry serves: its logical port when 0 or above, else its COM port.
    int effectiveLogicalPort() const;

    // What a port's thread takes from the entry when it opens the port: an owner keeps the
    // values it last had opened, to tell whether loaded settings need the port opened anew.
    struct OpenValues {
        int port = 0;
        std::string settings;
        int interval = 0;
        int logicalPort = 0;  // effective
        bool operator==(const OpenValues&) const = default;
    };
    OpenValues openValues() const;
};

}  // namespace qv
