#pragma once
// Glimmark's section [Main] of ".\target.ini": folders, numbering, log choices and the
// outside-system settings that every part of the program reads. Read at start; written at
// exit, and the two counters also after each use, so a crash never hands out a number twice.
// Belongs to the user-interface thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::glimmark {

// The Windows text of Glimmark's settings file, relative to the working folder.
inline constexpr const char* kTargetIniFile = ".\\target.ini";

struct MainSettings {
    std::string targetPath = "D:\\Targets";
    int32_t nextTarget = 1;
    int32_t nextTargetOffset = 1;
    int32_t sequenceNumber = 1;
    std::string candidatePath = "C:\\Targets\\Candidates";
    int32_t nextCandidate = 1;
    std::string targetLogName = "D:\\Targets\\TargetLog.txt";
    std::string nalvoTargetLogName = "C:\\nfs\\target.data";
    std::string nalvoImageFilename = "C:\\nfs\\target.tiff";
    std::string nalvoFlagFilename = "C:\\nfs\\flag";
    std::string nalvoTargetName = "Target";
    int32_t asciiLog = 1;
    int32_t excelLog = 1;
    int32_t channelOutput = 0;
    int32_t logHeaders = 0;
    int32_t hiResDateTime = 0;
    int32_t logAltitude = 0;
    int32_t logFilename = 0;
    int32_t logGroundRange = 0;
    int32_t logHeading = 0;
    int32_t logNavigationOffsets = 0;
    int32_t logPingNumber = 0;
    int32_t logPitch = 0;
    int32_t logRemarks = 0;
    int32_t logRoll = 0;
    int32_t logSlantRange = 0;
    int32_t logSonarPosition = 0;
    int32_t logSpeed = 0;
    int32_t logWaterSpeed = 0;
    int32_t logLength = 0;
    int32_t logWidth = 0;
    int32_t logArea = 0;
    int32_t logHeight = 0;
    int32_t logShadowLength = 0;
    int32_t logShadowRange = 0;
    int32_t vardon = 0;
    int32_t hullMount = 0;
    int32_t headingSource = 0;

    static constexpr size_t kMaxPathChars = 511;
    // The longest name a TID sentence on the serial port sets (and the exit writes back), so
    // a name set that way is read again after a restart.
    static constexpr size_t kMaxTargetNameChars = 21;

    // Reads [Main] of iniPath (Windows text or a native path). Absent keys keep their
    // defaults and are not written back; texts of 1..511 characters are taken (the target
    // name 1..21), integers that do not parse keep the default, flags are 1 when non-zero.
    void load(std::string_view iniPath);
    // Writes every key but nalvoFlagFilename, in the fixed order; false when a write failed.
    bool save(std::string_view iniPath) const;
    // Writes NextTarget and NextCandidate only.
    bool saveCounters(std::string_view iniPath) const;
};

}  // namespace qv::glimmark
