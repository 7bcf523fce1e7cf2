#pragma once
// The sonar stand-in as a bathymetric sonar (type 38, element data on subsystem 40) with the
// array records the bathymetry needs. Header only: no program code, for in-process and process
// tests alike.

#include <cstring>
#include <vector>

#include "bathymetry/state/ArrayRecords.h"
#include "standins/sonar/SonarStandin.h"

namespace qv::test {

// The sonar's array records: information for subsystem 20 and a calibration per side.
inline std::vector<uint8_t> standinArrayInformation() {
    ArrayInformationBlock b{};
    for (int s = 0; s < 2; ++s) {
        b.elements[s] = 10;
        b.spacing[s] = 0.00315f;
        std::memcpy(b.partNumber[s], "PN77", 4);
        std::memcpy(b.serialNumber[s], s == 0 ? "SN1" : "SN2", 3);
        b.frequency[s] = 455.0f;
        b.installAngle[s] = 30.0f;
        b.horizontalOffset[s] = 0.0808511f;
    }
    const auto bytes = b.bytes();
    return {bytes.begin(), bytes.end()};
}

inline std::vector<uint8_t> standinCalibration(int side) {
    std::vector<uint8_t> body(calibrationBodySize(1, 3));
    CalibrationBlock block{};
    std::memcpy(block.partNumber, "PN77", 4);
    std::memcpy(block.serialNumber, side == 0 ? "SN1" : "SN2", 3);
    block.frequency = 455.0f;
    block.elementSpacing = 0.00315f;
    block.tables = 1;
    block.entries = 3;
    block.sections[0] = 3;
    block.factors[0] = 1.0f / 3.2e4f;
    std::memcpy(body.data(), &block, sizeof block);
    const int16_t words[] = {-6000, 0, 6000, -100, 0, 100};
    std::memcpy(body.data() + kCalibrationBlockSize, words, sizeof words);
    return body;
}

inline standin::SonarStandinOptions bathyStandinOptions() {
    standin::SonarStandinOptions o;
    o.model.sonarType = 38;
    o.model.arrayInformation = standinArrayInformation();
    o.model.arrayCalibration = {standinCalibration(0), standinCalibration(1)};
    return o;
}

}  // namespace qv::test
