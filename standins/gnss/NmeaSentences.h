#pragma once
// The sentences a GNSS receiver with a heading sensor sends, for one instant of the towfish's
// track: GGA (fix), RMC (minimum fix data), VTG (course and speed), HDT (true heading) and ZDA
// (date and time), each "$" + body + "*" + checksum + CR LF.

#include <string>
#include <string_view>
#include <vector>

#include "standins/track/SurveyTrack.h"

namespace qv::standin {

// "$body*HH\r\n" with HH the XOR of the body's bytes in upper-case hex.
std::string nmeaSentence(std::string_view body);

std::string ggaSentence(const TowfishState& at);
std::string rmcSentence(const TowfishState& at);
std::string vtgSentence(const TowfishState& at);
std::string hdtSentence(const TowfishState& at);
std::string zdaSentence(const TowfishState& at);

// The sentences of one fix: GGA, RMC, VTG, HDT, and ZDA when withDate.
std::vector<std::string> fixSentences(const TowfishState& at, bool withDate);

}  // namespace qv::standin
