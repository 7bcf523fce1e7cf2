#pragma once
// What a save hands on once the target file is whole, in this order: the outside system's
// image, line and sentence (with VARDON on), the JPEG image, the HTML report, the notice to
// the coverage client, then (after the candidate file is gone) the two logs. The program
// plugs in the exports; each reports its own failures.

#include <string>

namespace qv::glimmark {

class target;

class SaveExports {
public:
    virtual ~SaveExports() = default;
    virtual void writeOutsideSystemImage(const target& t) = 0;
    virtual void writeOutsideSystemLine(const target& t) = 0;
    // name: "Target-%d-%d" or "Target-%d-%d-%d"; the files lie beside the target file.
    virtual void writeJpegImage(const target& t, const std::string& name) = 0;
    virtual void writeHtmlReport(const target& t, const std::string& name) = 0;
    virtual void sendNotice(const target& t) = 0;
    virtual void writeAsciiLog(const target& t) = 0;
    virtual void writeCsvLog(const target& t) = 0;
};

}  // namespace qv::glimmark
