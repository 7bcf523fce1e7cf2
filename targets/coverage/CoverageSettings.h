#pragma once
// Settings of the coverage server, section [COVERAGE] of ".\target.ini", read when the
// server starts and never written. The server listens on every interface unless "Host"
// names the one address to listen on.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::glimmark {

struct CoverageSettings {
    std::string host = "0.0.0.0";
    int port = 1665;
    int32_t inputBuffer = 0x4000;
    int32_t outputBuffer = 0x4000;

    static CoverageSettings load(std::string_view iniPath);
};

}  // namespace qv::glimmark
