#pragma once
// Settings of one receive link, section [MAIN] of ".\target.ini", read once when the link
// starts and never written. Both links read the same "Port": a configured port applies to
// both, only the defaults differ (1671 for link 0, 1672 for link 1).

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::glimmark {

struct ReceiveLinkSettings {
    static constexpr int kDefaultPort = 1671;
    static constexpr int32_t kDefaultInputBuffer = 0x7E000;
    static constexpr int32_t kDefaultOutputBuffer = 0x4000;

    std::string host = "127.0.0.1";  // at most 127 characters
    int port = kDefaultPort;
    int32_t inputBuffer = kDefaultInputBuffer;
    int32_t outputBuffer = kDefaultOutputBuffer;
    bool portConfigured = false;  // "Port" is in the file

    static ReceiveLinkSettings load(std::string_view iniPath, int link);
};

}  // namespace qv::glimmark
