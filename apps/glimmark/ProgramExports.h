#pragma once
// The exports a save runs, as the program has them: each call goes to the subsystem that
// writes that file or message.

#include <functional>
#include <vector>

#include "targets/export/TargetImageRef.h"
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

    // The main view's picture at the moment of a save (a copy the exports may mark).
    using ImageSource = std::function<TargetImageRef(std::vector<uint8_t>& copy)>;
    void setImageSource(ImageSource source) { imageSource_ = std::move(source); }
    // Where the outside system's sentences go.
    void setSentenceSink(std::function<void(std::string)> sink) { sentenceSink_ = std::move(sink); }

private:
    TargetImageRef image();

    const MainSettings& settings_;
    CoverageServer& coverage_;
    TargetLogs logs_;
    ImageSource imageSource_;
    std::function<void(std::string)> sentenceSink_;
    std::vector<uint8_t> imageCopy_;
};

}  // namespace qv::glimmark
