#pragma once
// The picture and the page a save leaves beside the target file: "<name>.jpg", the main view
// with the target marked (W x H RGB, no chroma subsampling, quality 100), and "<name>.htm",
// the page that shows it with the target's position, heading, range, speed, data file and
// measurements. Texts from the operator and the data file are escaped for HTML and lose
// their control characters.

#include <string>

#include "targets/export/TargetImageRef.h"
#include "targets/settings/MainSettings.h"

namespace qv::glimmark {

class target;

// The file of a saved target's picture or page: "%s\%s.jpg" / "%s\%s.htm" with targetPath.
std::string reportFilePath(const MainSettings& settings, const std::string& name, const char* extension);

// Draws the mark into the image and writes the JPEG; false without a shown target or image,
// or when the file cannot be written (nothing is shown to the operator).
bool writeJpegImage(const target& t, const std::string& name, const TargetImageRef& image,
                    const MainSettings& settings);

// The page's text with "\n" line ends.
std::string formatHtmlReport(const target& t, const std::string& name, const TargetImageRef& image,
                             const MainSettings& settings);
// Writes it with CR LF line ends; false when the file cannot be written.
bool writeHtmlReport(const target& t, const std::string& name, const TargetImageRef& image,
                     const MainSettings& settings);

}  // namespace qv::glimmark
