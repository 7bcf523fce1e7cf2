#pragma once
// The two target logs a save appends to: the ASCII log "<targetLogName>.txt" and the CSV
// log "<targetLogName>.csv", one line per saved target with the columns the [Main] log keys
// choose, preceded by a header line (with LogHeaders on) when the file is new or the log
// configuration was closed since the last write.
//
// Every line has exactly the header's columns (a blank column keeps its comma); remarks and
// file names lose their control characters, and a comma in them becomes a blank in the ASCII
// log and quotes the field in the CSV log. A target whose position was never worked out leaves its position fields
// empty. A log that cannot be opened or written is told to the operator; the save goes on.

#include <string>

#include "targets/settings/MainSettings.h"

namespace qv::glimmark {

class target;

class TargetLogs {
public:
    enum class Kind { Ascii, Csv };

    explicit TargetLogs(const MainSettings& settings) : settings_(settings) {}

    // Append the target's line; false when nothing could be written (or the target has no
    // main ping, which writes nothing).
    bool writeAsciiLog(const target& t) { return write(Kind::Ascii, t); }
    bool writeCsvLog(const target& t) { return write(Kind::Csv, t); }

    // The next line of each log is preceded by a header (the log configuration closed).
    void setHeadersPending() { asciiHeaderPending = csvHeaderPending = true; }
    bool asciiHeaderPending = false;
    bool csvHeaderPending = false;

    // The header line (it begins with CR LF and ends with CR LF).
    std::string formatLogHeader(const target& t) const;
    // The target's whole line, CR LF included.
    std::string formatLogLine(Kind kind, const target& t) const;
    // The native path of a log.
    std::string logPath(Kind kind) const;

private:
    bool write(Kind kind, const target& t);
    // Appends the optional columns and the line end.
    void formatLogColumns(Kind kind, std::string& line, const target& t, const std::string& navX,
                          const std::string& navY) const;

    const MainSettings& settings_;
};

}  // namespace qv::glimmark
