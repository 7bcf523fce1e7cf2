#pragma once
// "Configure Sonar Ports": the sonar's own serial and network input ports (up to eight), as the
// sonar lists them in its live system information, each with its channel, kind and port, its
// "Enabled" check, its baud rate (serial ports) and its parser. A change the operator makes
// goes back to the sonar at once as the port's whole 64-byte record (message 1400, subsystem
// 100, on the port's channel); the bytes this program does not know travel back unchanged.
// Ports the sonar fixed are shown but cannot be changed.
//
// User-interface thread only.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/sonar/SonarHeaveInversion.h"
#include "display/sysinfo/SonarPortRecord.h"

namespace qv {

// The control ids of one port's group.
struct SonarPortIds {
    int group, enabled, baud, parser, channelText, kindText, portText;
    int channelLabel, kindLabel, baudLabel, parserLabel, portLabel;
};
inline constexpr int kSonarPortGroups = 8;
extern const std::array<SonarPortIds, kSonarPortGroups> kSonarPortIds;

// The parser list: its texts and the parser code each item carries ("None" is 0, then 2..26).
struct SonarParserItem {
    int code;
    std::string_view text;
};
extern const std::array<SonarParserItem, 26> kSonarParsers;
// The item a parser code shows: code c from 2 to 26 at c - 1, any other at "None".
int sonarParserIndex(int32_t code);

class SonarSerialConfigurationDialog final : public ui::FormModel {
public:
    explicit SonarSerialConfigurationDialog(SonarOptionAccess& sonar);

    void refresh() override;
    // Takes the ports from the live system information (nothing while there is none).
    void loadPorts();

    // -1: not known or not connected; else the ports shown (at most eight).
    int portCount() const { return count_; }
    const SonarPortRecord& port(int k) const { return ports_[static_cast<size_t>(k)]; }

protected:
    void onClick(int id) override;
    void onSelectItem(int id, int index) override;

private:
    void showPorts();
    void showPort(int k);
    void send(int k);
    void buildToolTips();

    SonarOptionAccess& sonar_;
    std::array<SonarPortRecord, kSonarPortGroups> ports_{};
    std::array<bool, kSonarPortGroups> serial_{};
    int count_ = -1;
    bool loaded_ = false;
    int32_t seenChange_ = 0;
    int32_t seenLink_ = -1;
    // The per-port tool tips name the ports' channels; the table points into these texts.
    std::vector<std::string> tipTexts_;
    std::vector<ui::ToolTipText> tips_;
};

ui::FormLayout sonarSerialConfigurationLayout();

}  // namespace qv
