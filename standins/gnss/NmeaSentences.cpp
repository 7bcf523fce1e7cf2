/*
 * Writes one TowfishState out as NMEA sentences. The builders format their fields from it and
 * leave the framing and checksum to nmeaSentence(). GGA, RMC and ZDA take their time from
 * at.unixMs through civil(), so the sentences of one fix agree; fixSentences() sets their order,
 * with ZDA last.
 */
#include "standins/gnss/NmeaSentences.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace qv::standin {

namespace {

// One knot is 0.514444 m/s, so 2 m/s prints as 3.89 knots.
constexpr double kKnotsPerMetrePerSecond = 1.0 / 0.514444;

struct Civil {
    int year, month, day, hour, minute;
    double second;
};

Civil civil(int64_t unixMs) {
    using namespace std::chrono;
    const sys_time<milliseconds> t{milliseconds{unixMs}};
    // floor, not truncation, puts a time before 1970 in its own day, so the clock part does not go
    // negative.
    const sys_days day = floor<days>(t);
    const year_month_day date{day};
    const hh_mm_ss<milliseconds> clock{t - day};
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())), static_cast<int>(clock.hours().count()),
            static_cast<int>(clock.minutes().count()),
            static_cast<double>(clock.seconds().count()) + clock.subseconds().count() / 1000.0};
}

std::string timeField(const Civil& c) {
    char text[16];
    // Zero-padded to fixed columns: 7 h 5 min 9.5 s gives 070509.50.
    std::snprintf(text, sizeof text, "%02d%02d%05.2f", c.hour, c.minute, c.second);
    return text;
}

// ddmm.mmmmm,N or dddmm.mmmmm,E: centimetres, and a GGA within the 82 characters of a sentence.
std::string angleFields(double degrees, bool latitude) {
    // The sign goes into the letter alone: -5.25 as a latitude gives 0515.00000,S.
    const char hemisphere = latitude ? (degrees < 0 ? 'S' : 'N') : (degrees < 0 ? 'W' : 'E');
    const double a = std::fabs(degrees);
    int whole = static_cast<int>(a);
    double minutes = (a - whole) * 60.0;
    // The limit lies half a unit of the fifth decimal below 60, where %.5f rounds up; the carry
    // goes to the degrees.
    if (minutes >= 59.999995) {  // would print as 60
        minutes = 0.0;
        ++whole;
    }
    char text[32];
    std::snprintf(text, sizeof text, latitude ? "%02d%08.5f,%c" : "%03d%08.5f,%c", whole, minutes, hemisphere);
    return text;
}

}  // namespace

std::string nmeaSentence(std::string_view body) {
    unsigned sum = 0;
    // The $ and * stay out of the sum. The cast keeps a byte above 0x7F from being sign-extended.
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum & 0xFF);
    std::string s;
    s.reserve(body.size() + 6);
    s += '$';
    s += body;
    s += tail;
    return s;
}

std::string ggaSentence(const TowfishState& at) {
    const Civil c = civil(at.unixMs);
    // An RTK fix (quality 4) from 14 satellites; antenna 21.4 m above the geoid.
    return nmeaSentence("GPGGA," + timeField(c) + "," + angleFields(at.latitude, true) + "," +
                        angleFields(at.longitude, false) + ",4,14,0.7,21.4,M,38.2,M,1.0,0001");
}

std::string rmcSentence(const TowfishState& at) {
    const Civil c = civil(at.unixMs);
    char rest[64];
    // The date is ddmmyy with a two-digit year; the two empty fields are the magnetic variation
    // and its direction.
    std::snprintf(rest, sizeof rest, ",%.2f,%.2f,%02d%02d%02d,,,D", at.speed * kKnotsPerMetrePerSecond, at.course,
                  c.day, c.month, c.year % 100);
    return nmeaSentence("GPRMC," + timeField(c) + ",A," + angleFields(at.latitude, true) + "," +
                        angleFields(at.longitude, false) + rest);
}

std::string vtgSentence(const TowfishState& at) {
    char body[80];
    // Speed goes out twice, in knots and in km/h: 2 m/s gives 3.89 and 7.20.
    std::snprintf(body, sizeof body, "GPVTG,%.2f,T,,M,%.2f,N,%.2f,K,D", at.course, at.speed * kKnotsPerMetrePerSecond,
                  at.speed * 3.6);
    return nmeaSentence(body);
}

std::string hdtSentence(const TowfishState& at) {
    char body[32];
    std::snprintf(body, sizeof body, "GPHDT,%.2f,T", at.heading);
    return nmeaSentence(body);
}

std::string zdaSentence(const TowfishState& at) {
    const Civil c = civil(at.unixMs);
    char rest[32];
    // Four-digit year, unlike RMC; the two 00 fields are the local zone's offset, none here.
    std::snprintf(rest, sizeof rest, ",%02d,%02d,%04d,00,00", c.day, c.month, c.year);
    return nmeaSentence("GPZDA," + timeField(c) + rest);
}

std::vector<std::string> fixSentences(const TowfishState& at, bool withDate) {
    std::vector<std::string> out{ggaSentence(at), rmcSentence(at), vtgSentence(at), hdtSentence(at)};
    if (withDate) out.push_back(zdaSentence(at));
    return out;
}

}  // namespace qv::standin
