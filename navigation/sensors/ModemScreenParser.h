#pragma once
// Reads the six link figures off the tow-link modem's status screen, as one read of the
// console delivered it: a VT100 screen on which each figure follows a cursor move to row 15,
// 16 or 19 and column 30 or 50 ("<ESC>[15;30H ..."). The figure stands four characters after
// the 'H' at column 30 and right after it at column 50.
//
//   row; column  figure               read as   characters needed  weight
//   15; 30       uplinkSnr            number    4                  1
//   15; 50       downlinkSnr          number    6                  2
//   16; 30       uplinkAttenuation    number    5                  4
//   16; 50       downlinkAttenuation  number    5                  8
//   19; 30       uplinkRate           integer   5                  16
//   19; 50       downlinkRate         integer   5                  32
//
// Complete: all six read (weights adding to 63). NA: a figure's place holds "NA" (all six
// become 0). Otherwise incomplete, keeping what was read. The parse never reads past the
// bytes it was given.

#include <cstdint>
#include <string_view>

namespace qv {

struct ModemLinkFigures {
    float uplinkSnr = 0;
    float downlinkSnr = 0;
    float uplinkAttenuation = 0;
    float downlinkAttenuation = 0;
    int32_t uplinkRate = 0;
    int32_t downlinkRate = 0;
    bool operator==(const ModemLinkFigures&) const = default;
};

enum class ModemScreen { Incomplete, Complete, NotAvailable };

// Updates figures with what the bytes hold.
ModemScreen parseModemScreen(std::string_view bytes, ModemLinkFigures& figures);

}  // namespace qv
