#pragma once
// The outside system's share of a save (VARDON on): a 200 x 200 palette TIFF of the target
// (big-endian, 41694 bytes), a line appended to its line file, and the XKTRG sentence with
// its NMEA checksum for the serial port. The flag file is the hand-shake: while it exists
// nothing is saved (checked by the save).

#include <functional>
#include <string>
#include <vector>

#include "targets/export/TargetImageRef.h"
#include "targets/settings/MainSettings.h"

namespace qv::glimmark {

class target;

inline constexpr size_t kOutsideTiffSize = 41694;

// 1, 2, 4 or 8 for a crop that fits around the mark, 0 when none does.
int imageMagnification(const TargetImageRef& image);

// The TIFF bytes of the crop at magnification k (k from imageMagnification, not 0).
std::vector<uint8_t> outsideSystemTiff(const target& t, const TargetImageRef& image, int k);

// Writes the TIFF to nalvoImageFilename (replacing a file there); the magnification used, 0
// when no TIFF was written.
int writeOutsideSystemImage(const target& t, const TargetImageRef& image, const MainSettings& settings);

struct OutsideSystemTexts {
    std::string line;      // with its CR LF
    std::string sentence;  // "$XKTRG,...*hh\r\n"
};

// The line and the sentence of a target (with a main ping) at magnification k.
OutsideSystemTexts formatOutsideSystem(const target& t, const TargetImageRef& image, int k,
                                       const MainSettings& settings);

// "*hh\r\n" for a sentence "$...": the exclusive-or of every character after the "$".
std::string sentenceChecksum(const std::string& sentence);

// Appends the line and hands the sentence to queueSentence; when the line file can be
// neither opened nor created the operator is told and nothing more is done.
bool writeOutsideSystemLine(const target& t, const TargetImageRef& image, int k, const MainSettings& settings,
                            const std::function<void(std::string)>& queueSentence);

}  // namespace qv::glimmark
