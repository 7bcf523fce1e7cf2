#pragma once
// Array information and calibration files as tests write them, and a reader of the
// ArrayCalibrationMessage written from the engine's side of the record (the sets by smoothing
// level, the angle points and the corrections per set).

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/messages/SonarMessage.h"

namespace qv::test {

struct ArraySideText {
    std::string serial = "SN123";
    std::string part = "PN77";
    std::string elements = "10";
    std::string spacing = "0.00315";
    std::string frequency = "455";
    std::string installAngle = "30";
    std::string offset = "0.09";
    std::string mounting = "0";
};

inline std::string arrayInfoText(int subsystem, const ArraySideText& port, const ArraySideText& starboard) {
    std::string t = "[ArrayInformation" + std::to_string(subsystem) + "]\n";
    const ArraySideText* sides[2] = {&port, &starboard};
    for (int s = 0; s < 2; ++s) {
        const ArraySideText& d = *sides[s];
        const std::string n = std::to_string(s);
        t += "SerialNumber" + n + "=" + d.serial + "\nPartNumber" + n + "=" + d.part + "\nArrayElements" + n + "=" +
             d.elements + "\nElementSpacing" + n + "=" + d.spacing + "\nFrequency" + n + "=" + d.frequency +
             "\nInstallationAngle" + n + "=" + d.installAngle + "\nInstallationHorizontalOffset" + n + "=" + d.offset +
             "\nMountingDirection" + n + "=" + d.mounting + "\n";
    }
    return t;
}

struct CalibrationTableText {
    int section;
    std::vector<std::pair<double, double>> entries;  // angle, value
    int count = -1;  // the count line; -1: the number of entries
};

inline std::string calibrationText(const std::string& part, const std::string& serial, int tables,
                                   const std::vector<CalibrationTableText>& sections) {
    std::string t = "[Main]\nPartNumber=" + part + "\nSerialNumber=" + serial +
                    "\nNumberOfCalibrationTables=" + std::to_string(tables) + "\n";
    for (const auto& s : sections) {
        t += "[CalibrationTable" + std::to_string(s.section) + "]\n";
        t += std::to_string(s.count >= 0 ? s.count : static_cast<int>(s.entries.size())) + "\n";
        for (const auto& [a, v] : s.entries) t += std::to_string(a) + " " + std::to_string(v) + "\n";
    }
    return t;
}

// What the engine takes from an ArrayCalibrationMessage: S sets of P points, each set with
// its smoothing level (the 16-bit word per set at 48) and its scale (the float per set at
// 72); the angle points in 1/100 degree from 136, then P corrections per set in set order.
struct DecodedCalibration {
    int side = -1;
    int sets = 0;
    int points = 0;
    std::vector<int16_t> anglePoints;
    std::map<int, std::vector<double>> byLevel;  // level -> corrections x scale
    std::map<int, float> scaleByLevel;
};

inline DecodedCalibration decodeCalibration(const SonarMessage& m) {
    DecodedCalibration d;
    const auto body = m.body();
    d.side = m.header.channel;
    int32_t s = 0, p = 0;
    std::memcpy(&s, body.data() + 40, 4);
    std::memcpy(&p, body.data() + 44, 4);
    d.sets = s;
    d.points = p;
    if (s < 1 || s > 12 || p < 1 || p > 400 || body.size() < 136 + 2 * size_t(p) * size_t(1 + s)) return d;
    auto word = [&](size_t at) {
        int16_t v;
        std::memcpy(&v, body.data() + at, 2);
        return v;
    };
    for (int j = 0; j < p; ++j) d.anglePoints.push_back(word(136 + 2 * size_t(j)));
    for (int i = 0; i < s; ++i) {
        uint16_t level;
        std::memcpy(&level, body.data() + 48 + 2 * size_t(i), 2);
        float scale;
        std::memcpy(&scale, body.data() + 72 + 4 * size_t(i), 4);
        std::vector<double> values;
        for (int j = 0; j < p; ++j) values.push_back(word(136 + 2 * size_t(p) * size_t(1 + i) + 2 * size_t(j)) * double(scale));
        d.byLevel[level] = values;
        d.scaleByLevel[level] = scale;
    }
    return d;
}

}  // namespace qv::test
