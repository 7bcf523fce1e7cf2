#pragma once
// One processed trace (one side of one ping of one display channel) on its way from the
// display processing to the display window.
//
// Ownership: the record is held in a std::unique_ptr by exactly one owner at a time: the
// processor, then the display queue once DisplayDataQueues::queueDisplayMessage accepted it, then
// the display window, which deletes it after showing it. Both sample buffers belong to the
// record; the views copy what they keep of them.
//
// liveCount() counts records alive in the process, so tests can show that every record handed
// to a queue was freed exactly once.

#include <cstdint>
#include <memory>

#include "common/messages/SonarDataHeader.h"

namespace qv {

class DisplayMessage final {
public:
    // Both buffers get `samples` bytes (zeroed); samples <= 0 leaves both null. When the
    // memory cannot be had the program ends (-712); should that return (tests record fatal
    // exits) the record is left with no buffers and a sample count of 0.
    explicit DisplayMessage(int32_t samples);
    // The same with both buffers left as they come: for a maker that writes every byte of both
    // (the side-scan pair's records), so the live path does not clear them first.
    struct Unfilled {};
    DisplayMessage(int32_t samples, Unfilled);
    // Copies every field and makes own copies of both buffers. A buffer the original gave
    // away stays null in the copy.
    DisplayMessage(const DisplayMessage& other);
    DisplayMessage& operator=(const DisplayMessage&) = delete;
    ~DisplayMessage();

    static int64_t liveCount();

    int32_t source = -1;  // MessageSource of the ping
    float bottomRange = 0;  // metres
    SonarDataHeader header{};
    int32_t sampleCount = 0;  // bytes in each buffer
    int32_t displayChannel = -1;
    int32_t displayKind = -1;  // the channel's kind, +1 for side 1 of a pair
    int32_t subsystemCode = -1;
    int32_t startSample = 0;
    int32_t bottomSample = 0;
    int32_t heaveShift = 0;  // samples
    float reflectionLevel = 0;  // dB, single channels only
    float traceScale = 0;  // display value per unit of 16-bit sample after the gain step
    float startFrequency = 0;  // kHz
    float endFrequency = 0;  // kHz
    int32_t markNumber = 0;
    int32_t side = 0;  // 0 or 1 for pairs; the sonar channel for single channels
    std::unique_ptr<uint8_t[]> trace;  // display values after TVG and compression
    std::unique_ptr<uint8_t[]> byteTrace;  // display values of the gain step
    uint8_t altitudeSource = 0;  // 0 header or kept value, 1 manual, 2 tracked or detected

private:
    void allocationFailed();
};

// A fresh copy of record, or null when the memory cannot be had (the printer and
// image-capture hand-offs each need copies of their own).
std::unique_ptr<DisplayMessage> newDisplayMessage(const DisplayMessage& record);

}  // namespace qv
