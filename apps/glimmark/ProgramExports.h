#pragma once
// The exports a save runs, as the program has them: each call goes to the subsystem that
// writes that file or message.

#include "targets/workflow/SaveExports.h"

namespace qv::glimmark {

class ProgramExports final : public SaveExports {
public:
    ProgramExports() = default;

    void writeOutsideSystemImage(const target& t) override;
    void writeOutsideSystemLine(const target& t) override;
    void writeJpegImage(const target& t, const std::string& name) override;
    void writeHtmlReport(const target& t, const std::string& name) override;
    void sendNotice(const target& t) override;
    void writeAsciiLog(const target& t) override;
    void writeCsvLog(const target& t) override;
};

}  // namespace qv::glimmark
