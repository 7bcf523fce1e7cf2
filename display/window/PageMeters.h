#pragma once
// The latest-ping values a transmit, signal or status page holds for its meters, stored by
// the display document's setters and shown on the page's next refresh. Values the meters
// cannot show are ignored: a level outside 0..32767, a negative frequency, a pulse count
// above 4, an index beyond the meters. The pages of each sonar model narrow the indices to
// their own meters.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "display/document/DisplayMeterPage.h"
#include "display/window/ControlPageId.h"

namespace qv {

struct PageMeters {
    static constexpr int kLevels = 13;  // the most any page has
    static constexpr int kBands = 3;

    bool setSignalLevel(int32_t level, int index);
    bool setFrequencyRange(float startKHz, float endKHz, int index);
    bool setPulseCount(int32_t count, int index);
    bool setPulseDuration(float milliseconds, int index);
    // "levels 0 0 ...; kHz a-b ...; pulses ...; ms ..." of the values set so far.
    std::string text() const;

    std::array<int32_t, kLevels> levels{};
    std::array<std::array<float, 2>, kBands> frequencies{};
    std::array<int32_t, kBands> pulseCounts{};
    std::array<float, kBands> pulseDurations{};
    int levelsUsed = 0;
    int bandsUsed = 0;
};

// The document's page-register slot of a page class; none for the pages that do not register.
std::optional<PageSlot> meterSlotFor(ControlPageId id);

}  // namespace qv
