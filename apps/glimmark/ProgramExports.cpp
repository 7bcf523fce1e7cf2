#include "apps/glimmark/ProgramExports.h"

#include "platform/MessageBoxService.h"
#include "targets/coverage/CoverageServer.h"
#include "targets/coverage/TargetNotice.h"

namespace qv::glimmark {

ProgramExports::ProgramExports(const MainSettings& settings, CoverageServer& coverage)
    : settings_(settings), coverage_(coverage), logs_(settings) {}

void ProgramExports::writeOutsideSystemImage(const target&) {}
void ProgramExports::writeOutsideSystemLine(const target&) {}
void ProgramExports::writeJpegImage(const target&, const std::string&) {}
void ProgramExports::writeHtmlReport(const target&, const std::string&) {}

void ProgramExports::sendNotice(const target& t) {
    SonarMessagePtr notice = buildTargetNotice(t, settings_.sequenceNumber);
    if (!notice) {
        platform::MessageBoxService::instance().fatalExit("Out of Memory", "Memory Allocation Error", kNoticeMemoryExit);
        return;
    }
    coverage_.postTargetNotice(std::move(notice));
}

void ProgramExports::writeAsciiLog(const target& t) { logs_.writeAsciiLog(t); }
void ProgramExports::writeCsvLog(const target& t) { logs_.writeCsvLog(t); }

}  // namespace qv::glimmark
