/*
 * Passes each export of a saved target on to the code that writes it, adding the settings and, for
 * the image, line, JPEG and HTML exports, the picture fetched through image(). Each fetch hands
 * the image source the same member buffer.
 */
#include "apps/glimmark/ProgramExports.h"

#include "platform/MessageBoxService.h"
#include "targets/export/OutsideSystemOutput.h"
#include "targets/export/TargetReport.h"
#include "targets/coverage/CoverageServer.h"
#include "targets/coverage/TargetNotice.h"

namespace qv::glimmark {

ProgramExports::ProgramExports(const MainSettings& settings, CoverageServer& coverage)
    : settings_(settings), coverage_(coverage), logs_(settings) {}

// Without an image source the exports still run, with a default-constructed TargetImageRef.
TargetImageRef ProgramExports::image() { return imageSource_ ? imageSource_(imageCopy_) : TargetImageRef{}; }

void ProgramExports::writeOutsideSystemImage(const target& t) { glimmark::writeOutsideSystemImage(t, image(), settings_); }

void ProgramExports::writeOutsideSystemLine(const target& t) {
    // Fetched once, so the magnification is computed from the same picture that the line is
    // written with.
    const TargetImageRef ref = image();
    glimmark::writeOutsideSystemLine(t, ref, imageMagnification(ref), settings_, sentenceSink_);
}

void ProgramExports::writeJpegImage(const target& t, const std::string& name) {
    glimmark::writeJpegImage(t, name, image(), settings_);
}

void ProgramExports::writeHtmlReport(const target& t, const std::string& name) {
    glimmark::writeHtmlReport(t, name, image(), settings_);
}

void ProgramExports::sendNotice(const target& t) {
    SonarMessagePtr notice = buildTargetNotice(t, settings_.sequenceNumber);
    if (!notice) {
        platform::MessageBoxService::instance().fatalExit("Out of Memory", "Memory Allocation Error", kNoticeMemoryExit);
        // Keeps a null notice from being posted should fatalExit return.
        return;
    }
    // The notice is moved, so the coverage server takes it over and it must not be used here
    // afterwards.
    coverage_.postTargetNotice(std::move(notice));
}

void ProgramExports::writeAsciiLog(const target& t) { logs_.writeAsciiLog(t); }
void ProgramExports::writeCsvLog(const target& t) { logs_.writeCsvLog(t); }

}  // namespace qv::glimmark
