#pragma once
// What time synchronisation reads of the navigation parser's merged navigation record: for
// each sentence that carries a UTC time, when it was last parsed and the time (and date)
// it carried. The navigation parser owns and fills this record; TimeSync only reads it.

#include <array>
#include <cstdint>

namespace qv {

// The time sources, in priority order (0 is the most trusted).
enum class NavTimeSentence : int { Zda = 0, Rmc, Gll, Gga, PixseTime, Rkc, Gxy, Ggu };
inline constexpr int kNavTimeSentenceCount = 8;

struct NavSentenceTime {
    // Seconds of the program time stamp of the last such sentence parsed; changes whenever
    // a new one is parsed (0: none yet).
    int32_t marker = 0;
    // UTC time of day the sentence carried.
    int hour = 0;
    int minute = 0;
    double seconds = 0;  // with fraction
    // Date: ZDA and RKC with a four-digit year, RMC with a two-digit year; unused otherwise.
    int day = 0;
    int month = 0;
    int year = 0;
    // RKC only: its time and date fields were present in the sentence.
    bool timeValid = false;
    bool dateValid = false;
};

struct NavigationTimeRecord {
    std::array<NavSentenceTime, kNavTimeSentenceCount> sentences{};

    NavSentenceTime& operator[](NavTimeSentence s) { return sentences[static_cast<std::size_t>(s)]; }
    const NavSentenceTime& operator[](NavTimeSentence s) const { return sentences[static_cast<std::size_t>(s)]; }
};

}  // namespace qv
