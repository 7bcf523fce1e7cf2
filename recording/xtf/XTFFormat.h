#pragma once
// The records of the published XTF (eXtended Triton Format) sonar data exchange format as
// this program writes them, all little-endian:
// - the 1024-byte XTFFILEHEADER that begins every file, with up to six 128-byte CHANINFO
//   entries, built from the first ping that goes into the file in one of six variants (which
//   channels the file holds and how they are named);
// - the 256-byte XTFPINGHEADER and the 64-byte XTFPINGCHANHEADER of each ping record;
// - the 256-byte XTFNOTESHEADER that carries a survey system's note.
//
// An XTFFormat object owns one file-header image, rebuilt by each buildFileHeader; the other
// operations fill buffers the caller owns.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "common/messages/SonarDataHeader.h"
#include "navigation/network/TarvikSentences.h"

namespace qv {

inline constexpr size_t kXtfFileHeaderSize = 1024;
inline constexpr size_t kXtfChanInfoSize = 128;
inline constexpr size_t kXtfChanInfoOffset = 256;
inline constexpr int kXtfMaxChanInfos = 6;
inline constexpr size_t kXtfPingHeaderSize = 256;
inline constexpr size_t kXtfChannelHeaderSize = 64;
inline constexpr size_t kXtfNotesSize = 256;
inline constexpr size_t kXtfNotesTextOffset = 56;
inline constexpr size_t kXtfNotesTextMax = 199;
inline constexpr uint16_t kXtfMagic = 0xFACE;
inline constexpr uint8_t kXtfFileFormat = 0x7B;
inline constexpr uint8_t kXtfHeaderSonar = 0;
inline constexpr uint8_t kXtfHeaderNotes = 1;

// Header variants: which file the header opens and so which channels it describes.
enum XtfHeaderVariant : int {
    XtfVariantCombined = 1,   // side-scan of every frequency in the plain ".xtf"
    XtfVariantLow = 3,        // "L.xtf"
    XtfVariantHigh = 4,       // "H.xtf"
    XtfVariantVeryHigh = 5,   // "V.xtf"
    XtfVariantSubBottom = 6,  // sub-bottom, ".xtf" or "A.xtf"
    XtfVariantSingle = 8,     // single-frequency side-scan in the plain ".xtf"
};

enum XtfChannelType : uint8_t { XtfSubBottomChannel = 0, XtfPortChannel = 1, XtfStarboardChannel = 2 };

// What the file header takes from the sonar's description of itself (the system information
// in force).
struct XtfSystemFacts {
    uint32_t serialNumber = 0;
    // The pulse identifier of the sub-bottom subsystem's record, when the sonar reports one: the
    // channels are then named after it.
    std::optional<uint16_t> subBottomPulseId;
};

// What the ping header takes from the "General" settings.
struct XtfGeneralFacts {
    float waterSoundSpeed = 1500.0f;  // m/s
    uint32_t markNumber = 0;          // the current event number
};

// The sample count of a ping with its high bits, and the centre frequency in kHz.
uint32_t xtfSampleCount(const SonarDataHeader& ping);
float xtfCentreFrequencyKHz(const SonarDataHeader& ping);

// Bytes a ping record of `channels` channels of n samples takes, padding included (a
// multiple of 64 with at least some padding).
uint32_t xtfPingRecordSize(int channels, uint32_t n);

class XTFFormat {
public:
    XTFFormat() { image_.fill(0); }
    virtual ~XTFFormat() = default;
    XTFFormat(const XTFFormat&) = default;
    XTFFormat& operator=(const XTFFormat&) = default;

    // Builds the header of a file named fileName (its first 63 characters are kept) from the
    // ping that opens it. An unknown variant leaves the channel count 0 and no CHANINFO.
    std::span<const uint8_t> buildFileHeader(const SonarDataHeader& ping, int headerVariant, std::string_view fileName,
                                             const XtfSystemFacts& facts);
    std::span<const uint8_t> image() const { return image_; }

    // Fills one CHANINFO entry (128 bytes); 0 without touching anything when none is given.
    static int fillChannelInfo(uint8_t channelType, std::string_view name, float frequencyKHz,
                               std::span<uint8_t> chanInfo, uint32_t sampleCount);

    // The ping header of a record of `channels` channels of n samples each, with the latest
    // survey record when one was received.
    static void fillPingHeader(const SonarDataHeader& ping, std::span<uint8_t, kXtfPingHeaderSize> out, int channels,
                               uint32_t n, const TarvikKQSSS* survey, const XtfGeneralFacts& general);
    // The header of one channel of a ping record: its number in the record and n, the samples
    // of every channel of the record.
    static void fillChannelHeader(const SonarDataHeader& channel, std::span<uint8_t, kXtfChannelHeaderSize> out,
                                  uint16_t channelNumber, uint32_t n, float waterSoundSpeed);

private:
    std::array<uint8_t, kXtfFileHeaderSize> image_;
};

using XtfNotesRecord = std::array<uint8_t, kXtfNotesSize>;

// The notes record of a survey note; none when its time is no UTC calendar time.
std::shared_ptr<const XtfNotesRecord> makeXtfNotesRecord(const TarvikKQNTE& note);

}  // namespace qv
