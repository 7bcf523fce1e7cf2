#include "apps/glimmark/ProgramExports.h"

namespace qv::glimmark {

void ProgramExports::writeOutsideSystemImage(const target&) {}
void ProgramExports::writeOutsideSystemLine(const target&) {}
void ProgramExports::writeJpegImage(const target&, const std::string&) {}
void ProgramExports::writeHtmlReport(const target&, const std::string&) {}
void ProgramExports::sendNotice(const target&) {}
void ProgramExports::writeAsciiLog(const target&) {}
void ProgramExports::writeCsvLog(const target&) {}

}  // namespace qv::glimmark
