#pragma once
// The output file kinds. A kind is the index of StorageControl::kindActive, of the status
// name and size arrays and of the recorder's file handles; a file's name is its set's base
// name followed by the kind's ending.

#include <array>
#include <string_view>

namespace qv {

inline constexpr int kOutputKindCount = 14;

enum OutputKind : int {
    KindAlt = 0,           // never written
    KindOkd = 1,           // the own message stream
    KindSas = 2,           // never written
    KindXtf = 3,
    KindXtfA = 4,
    KindXtfLow = 5,
    KindXtfHigh = 6,
    KindXtfVeryHigh = 7,
    KindSegy = 8,
    KindSegyA = 9,
    KindSeg = 10,          // never written
    KindStaveOkd = 11,     // array data and staves of bathymetric systems
    KindProcessedOkd = 12, // bathymetric data with the engine's results
    KindBinnedOkd = 13,    // bathymetric data with the binned results
};

inline constexpr std::array<std::string_view, kOutputKindCount> kOutputKindEndings = {
    ".alt", ".okd", ".sas", ".xtf", "A.xtf", "L.xtf", "H.xtf", "V.xtf",
    ".sgy", "A.sgy", ".seg", "_Stave.okd", "_Processed.okd", "_Binned.okd",
};

// The kinds written in the own message-stream format.
constexpr bool isOwnFormatKind(int kind) {
    return kind == KindOkd || kind == KindStaveOkd || kind == KindProcessedOkd || kind == KindBinnedOkd;
}

constexpr bool isValidKind(int kind) { return kind >= 0 && kind < kOutputKindCount; }

}  // namespace qv
