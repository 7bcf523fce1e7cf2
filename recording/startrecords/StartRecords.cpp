#include "recording/startrecords/StartRecords.h"

#include <cstring>

#include "common/messages/MessageTypes.h"

namespace qv {

SonarMessagePtr buildNavOffsetsMessage(const std::array<float, kNavOffsetCount>& offsets, int32_t playListIndex) {
    SonarMessagePtr m = makeMessage(kNavOffsetsMessageType, kNavOffsetsBodySize, CommandReply);
    if (!m) return nullptr;
    m->header.session = SessionNone;
    m->header.sequence = static_cast<uint8_t>(playListIndex & 0xFF);
    std::memcpy(m->body().data(), offsets.data(), kNavOffsetsBodySize);
    return m;
}

SonarMessagePtr buildArrayInformationRecord(const SonarMessage& stored, int32_t playListIndex) {
    SonarMessagePtr m = copyMessage(stored);
    if (!m) return nullptr;
    m->header.session = SessionNone;
    m->header.commandType = CommandReply;
    m->header.sequence = static_cast<uint8_t>(playListIndex & 0xFF);
    m->header.reserved = 0;
    return m;
}

namespace {

// Where each record field comes from in the ProcessingParameterBlock: record offset, block
// offset, width in bytes. Every field keeps its type, so the bytes copy as they are.
struct FieldCopy {
    uint8_t recordOffset;
    uint8_t blockOffset;
    uint8_t width;
};

constexpr FieldCopy kParameterFields[] = {
    {0, 0, 2},     // Processing
    {2, 2, 2},     // ProcessingFlags
    {4, 4, 4},     // PortInstallAngle
    {8, 8, 4},     // StbdInstallAngle
    {12, 12, 4},   // maximum processing range
    {16, 16, 4},   // MinProcessingRange
    {20, 20, 4},   // MaxAltitude
    {24, 24, 4},   // MinAltitude
    {28, 36, 4},   // manual altitude
    {32, 40, 1},   // PortArrayElements
    {33, 41, 1},   // StbdArrayElements
    {34, 42, 1},   // PortMountingDirection
    {35, 43, 1},   // StbdMountingDirection
    {36, 44, 4},   // PortHorizontalOffset
    {40, 48, 4},   // StbdHorizontalOffset
    {44, 72, 4},   // AutoAmplitudeSensitivity
    {48, 76, 4},   // SNRImprovementLevels
    {52, 80, 4},   // MaxCrossTrackAverage
    {56, 84, 4},   // AmplitudeThreshold
    {60, 88, 4},   // MinQualityFactor
    {64, 92, 4},   // MaxOutputAngle
    {68, 96, 4},   // DecimationFactor
    {72, 128, 1},  // AltitudeDataSource
    {73, 129, 1},  // TVG gain
    {74, 130, 1},  // maximum TVG
    {75, 131, 1},  // SNRThreshold
};

}  // namespace

SonarMessagePtr buildBathyParametersRecord(const ProcessingParameterBlock& block) {
    SonarMessagePtr m = makeMessage(ProcessingParameterRecordMessage, kProcessingParameterRecordBodySize, CommandSet);
    if (!m) return nullptr;
    m->header.session = SessionProgram;
    uint8_t* body = m->body().data();
    const uint8_t* source = block.bytes().data();
    for (const FieldCopy& f : kParameterFields) std::memcpy(body + f.recordOffset, source + f.blockOffset, f.width);
    return m;
}

}  // namespace qv
