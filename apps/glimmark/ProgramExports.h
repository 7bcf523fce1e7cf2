#pragma once
// The exports a save runs, as the program has them: each call goes to the subsystem that
// writes that file or message.

#include "targets/logs/TargetLogs.h"
#include "targets/settings/MainSettings.h"
#include "targets/workflow/SaveExports.h"

namespace qv::glimmark {

class CoverageServer;

class ProgramExports final : public SaveExports {
public:
    // Exit code when the notice cannot be allocated.
    static constexpr int kNoticeMemoryExit = -319;

    ProgramExports(const MainSettings& settings, CoverageServer& coverage);

    void writeOutsideSystemImage(const target& t) override;
    void writeOutsideSystemLine(const target& t) override;
    void writeJpegImage(const target& t, const std::string& name) override;
    void writeHtmlReport(const target& t, const std::string& name) override;
    void sendNotice(const target& t) override;
    void writeAsciiLog(const target& t) override;
    void writeCsvLog(const target& t) override;

    TargetLogs& logs() { return logs_; }

private:
    const MainSettings& settings_;
    CoverageServer& coverage_;
    TargetLogs logs_;
};

}  // namespace qv::glimmark
