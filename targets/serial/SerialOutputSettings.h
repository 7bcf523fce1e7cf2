#pragma once
// Glimmark's serial port settings, section [OUTPUTSERIAL] of ".\target.ini": the COM port
// (0 none), baud, parity, data bits, and the milliseconds the thread waits for a sentence.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::glimmark {

struct SerialOutputSettings {
    int32_t port = 0;
    int32_t baud = 4800;
    int32_t parity = 2;  // 0 even, 1 odd, 2 none, 3 mark, 4 space
    int32_t dataBits = 8;
    int32_t interval = 100;

    // Reads the section and corrects what lies outside the accepted values.
    void load(std::string_view iniPath);
    bool save(std::string_view iniPath) const;
    // "baud,parity letter,data bits,1".
    std::string lineSettingsText() const;
};

}  // namespace qv::glimmark
