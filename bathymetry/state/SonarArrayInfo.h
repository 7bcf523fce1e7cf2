#pragma once
// The array information and the two per-side calibration messages of the bathymetric sonar,
// taken from the sonar's replies (ArrayInfoMessage 1009, ArrayCalibrationMessage 1011) or
// loaded from the array information folder: "SonarArrayInfo.ini" and one
// "ArrayCalibration_<part>_<serial>_<kHz>.cal" per side.
//
// Array information file: section "ArrayInformation<subsystem>" (ArrayInformation20 for
// subsystem 20) with the keys SerialNumber0/1, PartNumber0/1 (1..15 letters and digits, not
// "0"), ArrayElements0/1 (2..12), ElementSpacing0/1 (m, above 0, at most 1), Frequency0/1
// (kHz, above 0), InstallationAngle0/1 (degrees, -180..180), InstallationHorizontalOffset0/1
// (m, 0.001..10) and MountingDirection0/1 ("0" or "aft", "1" or "fore").
//
// Calibration file: section "Main" with PartNumber and SerialNumber (those of the side in the
// array information), Frequency and ElementSpacing (when above 0 they replace the side's
// values) and NumberOfCalibrationTables T (1..12); then T sections "CalibrationTable<n>",
// n from 0 to 99, each a line with the number of entries N (2..400, the same in every table)
// and N lines "<angle in degrees> <value>" (angles strictly rising, the same in every table,
// within -180..180; values within -8..8). The section number n travels with each table; the
// engine reads it as the table's smoothing level, so sections 1..12 name the level of their
// table and a table in any other section reaches the engine unused.
//
// Not thread-safe: the bathymetry state reads the files into a copy outside its lock and
// moves the copy in under it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bathymetry/state/ArrayRecords.h"
#include "common/messages/SonarMessage.h"

namespace qv {

// Result codes of the loaders (the names are the program's own).
enum ArrayInfoResult : int {
    NONE = 0,
    NOFILE = 1,
    SN_OR_PN_BAD = 2,
    INVALD_NUMBER_OF_ELEMENTS = 3,
    INVALID_SPACING = 4,
    INVALID_FREQUENCY = 5,
    INVALID_INSTALL_ANGLE = 6,
    INVALID_MOUNT_DIRECTION = 7,
    NOARRAYINFO = 8,
    SN_OR_PN_MISMATCH = 9,
    INVALID_NUMBER_OF_CAL_TABLES = 10,
    INVALID_NUMBER_OF_ENTRIES = 11,
    INVALID_TABLE_ENTRY = 12,
    ENTRIES_NOT_MONOTONIC = 13,
    NUMBER_OF_TABLES_MISMATCH = 14,
    INVALID_PARAMETER = 15,
    ANGLEINDICES_MISMATCHTABLE0 = 16,
    INVALID_HORIZONTAL_OFFSET = 17,
    OTHER_ERROR = 18,
};

class SonarArrayInfo {
public:
    static constexpr int kNoSubsystem = 255;
    static constexpr const char* kInformationFile = "SonarArrayInfo.ini";

    // Empty records of the given subsystem (0..254; anything else leaves none).
    explicit SonarArrayInfo(int subsystem = kNoSubsystem);

    // An independent copy, records, counts and error text included; none when the memory for
    // the records cannot be had.
    std::optional<SonarArrayInfo> copy() const;

    // Frees both calibration messages and the information message; counts a change.
    void clear();
    int subsystem() const { return subsystem_; }
    // A subsystem of 0..254 is set and the records cleared.
    void setSubsystem(int subsystem);

    // Takes a record received from the sonar (or read from a played file): marker 0x1601 and
    // this subsystem; an ArrayInfoMessage of at least 128 body bytes (the first 128 are kept)
    // or an ArrayCalibrationMessage of side 0 or 1 whose body is exactly the size its table
    // count (1..12) and entry count (2..400) announce. True when it differed from the stored
    // record and replaced it; an identical repeat and anything else give false.
    bool takeMessage(const SonarMessage& message);

    // The loaders; each returns its result code and keeps a text in lastError. The folder is
    // Windows text as the settings hold it.
    ArrayInfoResult loadArrayInformation(std::string_view folder);
    ArrayInfoResult loadCalibration(int side, std::string_view folder);
    // The same over a file's text (what the loaders do once the file is read); path names
    // the file in the error texts.
    ArrayInfoResult takeArrayInformationText(std::string_view text);
    ArrayInfoResult takeCalibrationText(int side, std::string_view text);

    // The stored records (null when there is none).
    const SonarMessage* arrayInformationMessage() const { return info_.get(); }
    const SonarMessage* calibrationMessage(int side) const;
    // The information block, zeros when none is stored.
    ArrayInformationBlock informationBlock() const;
    // The name of a side's calibration file, from the stored information; empty (with
    // SN_OR_PN_BAD or NOARRAYINFO in result) when it cannot be made.
    std::string calibrationFileName(int side, ArrayInfoResult& result) const;

    bool fromFile() const { return fromFile_; }
    int32_t changeCount() const { return changeCount_; }
    const std::string& lastError() const { return lastError_; }

private:
    ArrayInfoResult fail(ArrayInfoResult code, std::string text);
    SonarMessagePtr buildInformationMessage(const ArrayInformationBlock& block) const;

    bool fromFile_ = false;
    int subsystem_ = kNoSubsystem;
    int32_t changeCount_ = 0;
    SonarMessagePtr info_;
    std::array<SonarMessagePtr, 2> calibration_;
    std::string lastError_;
};

// Whether a part or serial number may name a file and be trusted: 1..15 letters and digits.
bool isArrayIdentifier(std::string_view text);

}  // namespace qv
