#pragma once
// Pairs the port and starboard sides of one ping for the paired display channels, has each
// completed pair processed, and passes every received side on to the displayBus, where
// recording and the other observers take it.
//
// No side is lost on the way to the displayBus: a completed pair goes on port first, then
// starboard (so a recording never splits a ping between two files); a held side that a side
// of another ping replaces goes on as it arrived; a side too short to show goes on at once.
// Sides of different sizes go on with all their samples: only the display records take the
// pair's smaller count. A pair's sides carry what its processing settled for the ping (the
// altitude used, the common mark, a zero sample interval taken as 1000 ns). On the
// displayBus the sides of a pair are channels 0 (port) and 1 (starboard), whichever sonar
// channels carried them, as the recording's first-ping rule expects, and a completed pair's
// sides are marked as such (DisplayBusMarks.h): the recorder writes the XTF pair from them.
//
// One pairer for the six display channels, used on the sonarInputBus worker only. It keeps
// and posts the sides it is given (a side given as a view is copied first).

#include <array>
#include <cstdint>

#include "common/messages/SonarMessage.h"
#include "display/processing/DisplayChannelProcessor.h"

namespace qv {

class MessageProcessor;

class SideScanPairer {
public:
    // Sides with no more sample bytes than this are passed on but neither held nor shown.
    static constexpr uint32_t kMinSampleBytes = 101;
    static constexpr int kChannels = 6;

    enum class Outcome {
        PassedOn,  // too short or malformed: posted at once
        Held,      // waiting for the other side of its ping
        Paired,    // completed a pair: processed, both sides posted
        Replaced,  // replaced a held side of another ping, which was posted
    };

    explicit SideScanPairer(MessageProcessor* displayBus);

    // One received side for the paired display channel that `processor` serves; its sonar
    // channels are firstChannel (port) and firstChannel + 1 (starboard).
    Outcome addSide(DisplayChannelProcessor& processor, int32_t firstChannel, SonarMessagePtr side,
                    int32_t source);
    Outcome addSide(DisplayChannelProcessor& processor, int32_t firstChannel, const SonarMessage& message,
                    int32_t source) {
        return addSide(processor, firstChannel, copyMessage(message), source);
    }

    // Posts every held side (at shutdown, or when the channels are re-mapped).
    void flush();
    bool holding(int displayChannel) const;

private:
    struct Held {
        SonarMessagePtr message;
        int32_t source = 0;
    };

    void post(SonarMessagePtr message, int32_t source, int32_t mark = 0);

    MessageProcessor* displayBus_;
    std::array<Held, kChannels> held_;
};

}  // namespace qv
