/*
 * Writes a target's picture as a JPEG and its data as an HTML page that shows that picture. Both
 * paths come from reportFilePath() with the same name, so the page can refer to the picture by
 * file name alone. formatHtmlReport() only builds text, and writeHtmlReport() converts its line
 * ends and puts it on disk.
 */
#include "targets/export/TargetReport.h"

#include <cstdio>

#include "platform/JpegWriter.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"
#include "targets/logs/PositionText.h"
#include "targets/model/Target.h"

namespace qv::glimmark {

namespace {

// Works in one pass over the input, so the "&" of an entity it has just added is not escaped
// again: "a<b" becomes "a&lt;b". Control characters, line breaks among them, become spaces.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127) {
            out += ' ';
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '"') {
            out += "&quot;";
        } else {
            out += c;
        }
    }
    return out;
}

std::string angle(const char* fmt, double v) {
    const DegreesMinutes dm = degreesMinutes(v);
    return format(fmt, dm.degrees, dm.minutes);
}

}  // namespace

// Joined with a backslash, so callers pass the result through toNativePath() before using it.
std::string reportFilePath(const MainSettings& settings, const std::string& name, const char* extension) {
    return settings.targetPath + "\\" + name + "." + extension;
}

bool writeJpegImage(const target& t, const std::string& name, const TargetImageRef& image,
                    const MainSettings& settings) {
    if (!image.usable()) return false;
    platform::JpegWriter writer;
    // Tested before the mark is drawn, so a writer that is not ready leaves the picture unchanged.
    if (!writer.ok()) return false;
    // Drawn into the shared picture itself, not a copy, so the mark is still there for whatever
    // reads the picture after this call.
    drawTargetMark(image);
    platform::JpegSource source;
    source.pixels = image.targetImage->data();
    source.width = image.width;
    source.height = image.height;
    source.components = 3;
    platform::JpegOptions options;
    options.quality = 100;
    // Colour at reduced resolution would smear the mark's red lines, which are one pixel wide.
    options.chromaSubsampling = false;
    return writer.writeImage(source, options, platform::toNativePath(reportFilePath(settings, name, "jpg")));
}

std::string formatHtmlReport(const target& t, const std::string& name, const TargetImageRef& image,
                             const MainSettings& settings) {
    std::string h;
    h += "<HTML>\n<HEAD>\n<TITLE>" + name + "</TITLE>\n</HEAD>\n";
    h += "<BODY  leftmargin=\"0\" topmargin=\"0\" marginheight=\"0\" marginwidth=\"0\" bgcolor=\"#dfdfdf\" "
         "link=\"#01A9B5\" alink=\"#01A9B5\" vlink=\"#829899\">\n";
    h += "<P>&nbsp;</P>\n";
    h += "<B><P ALIGN=\"CENTER\">" + name + "</P></B>\n";
    // A bare file name, which a browser looks for in the page's own directory; it has to match the
    // "jpg" extension used by writeJpegImage().
    h += format("<P ALIGN=\"CENTER\"><IMG SRC=\"%s.jpg\" WIDTH=%d HEIGHT=%d></P>\n", name.c_str(), image.width,
                image.height);
    h += "<FONT SIZE=2>\n</FONT>\n";
    h += "<P ALIGN=\"CENTER\">" + escaped(t.record.remarksText()) + "</P>\n";
    h += "<P><TABLE ALIGN=\"CENTER\" BORDER=\"0\" CELLSPACING=\"5\" CELLPADDING=\"1\">\n";
    // Without a main ping the table is left empty, while the name, the picture and the remarks
    // still appear.
    if (const PingRecord* p = t.mainPing()) {
        const SonarDataHeader& d = p->data;
        const bool sideScan = !t.record.isSubBottom();
        // A position never worked out is not shown as one.
        if (t.positionComputed) {
            // Units other than these two and the geographic one give no position row.
            if (d.coordinateUnits == kUnitsMillimetres || d.coordinateUnits == kUnitsDecimetres) {
                h += format("<tr COLSPAN=\"2\"><td>Target X:</td><td> % 10.2f</td>\n", t.record.targetX);
                h += format("<td>Target Y:</td><td> % 10.2f</td></tr>\n", t.record.targetY);
            } else if (d.coordinateUnits == kUnitsGeographic) {
                // The sign picks the format with the right letter, S or N here and W or E below.
                h += angle(t.record.targetY < 0 ? "<tr COLSPAN=\"2\"><td>Target Latitude:</td><td>%3d:%07.4f S</td>\n"
                                                : "<tr COLSPAN=\"2\"><td>Target Latitude:</td><td>%3d:%07.4f N</td>\n",
                           t.record.targetY);
                h += angle(t.record.targetX < 0 ? "<td>Target Longitude:</td><td>%3d:%07.4f W</td></tr>\n"
                                                : "<td>Target Longitude:</td><td>%3d:%07.4f E</td></tr>\n",
                           t.record.targetX);
            }
        }
        h += "<tr COLSPAN=\"2\">\n";
        // The ping's heading is in hundredths of a degree, so 9050 is shown as 90.50; the course
        // is shown as a whole number.
        h += settings.headingSource == 1 ? format("<td>Heading:</td><td> %7i Degrees</td>\n", static_cast<int>(d.course))
                                         : format("<td>Heading:</td><td> %7.2f Degrees</td>\n", d.heading / 100.0);
        // Ground range, and height further down, appear only for side-scan targets.
        if (sideScan) {
            h += format(p->isPort() ? "<td>Ground Range:</td><td> %7.1f Meters to Port</td>\n"
                                    : "<td>Ground Range:</td><td> %7.1f Meters to Starboard</td>\n",
                        t.record.groundRange);
        }
        h += "</tr><tr COLSPAN=\"2\">\n";
        h += format("<td>Speed:</td><td> %7.1f Knots</td>\n", d.speed / 10.0);
        const std::string file = t.record.sourceTextString();
        h += file.empty() ? "<td>File:</td><td> Unknown</td>\n" : "<td>File:</td><td> " + escaped(file) + "</td>\n";
        h += "</tr><tr COLSPAN=\"2\">\n";
        const TargetMeasurement& m = t.measurement;
        int cells = 0;
        // Puts at most two measurements in a row. With all four present, length and width fill the
        // first row, height finds cells at 2 and starts another, and area joins it. Without a
        // length, width and height share the row and area starts the next.
        auto cell = [&](const char* fmt, double v, bool mayBreak) {
            if (mayBreak && cells == 2) {
                h += "</tr><tr COLSPAN=\"2\">\n";
                cells = 0;
            }
            h += format(fmt, v);
            ++cells;
        };
        // A measurement that is zero or less gets no cell. Length and width need no break, as at
        // most one cell can stand before them.
        if (m.length > 0) cell("<td>Length:</td><td> %8.2f Meters</td>\n", m.length, false);
        if (m.width > 0) cell("<td>Width:</td><td> %8.2f Meters</td>\n", m.width, false);
        if (sideScan && m.height > 0) cell("<td>Height:</td><td> %8.2f Meters</td>\n", m.height, true);
        if (m.area > 0) cell("<td>Area:</td><td> %8.2f Meters</td>\n", m.area, true);
        // Closes whichever row is open, whether it was begun above or by the last break in cell().
        h += "</tr>\n";
    }
    h += "</TABLE></P>\n";
    h += "<div align=\"center\"><center>";
    h += "<table border=\"0\" cellpadding=\"2\"><TBODY><tr>";
    h += "<td align=\"center\" valign=\"top\"><a href=\"https://www.quorvane.example/\"><b><font face=\"Arial\" "
         "size=\"2\">Quorvane Glimmark</font></b></a></td></tr>";
    h += "</TBODY></table></center></div>";
    h += "</BODY>\n</HTML>\n";
    return h;
}

bool writeHtmlReport(const target& t, const std::string& name, const TargetImageRef& image,
                     const MainSettings& settings) {
    // Refused on the same test as the JPEG, so no page is written for a picture that could not be
    // used.
    if (!image.usable()) return false;
    std::string text;
    for (char c : formatHtmlReport(t, name, image, settings)) {
        // The page is built with bare line feeds, and each becomes CR LF here. The remarks add
        // none of their own, because escaped() has turned theirs into spaces.
        if (c == '\n') text += '\r';
        text += c;
    }
    // Never opened in place: a FIFO there is refused, and a failure leaves no half report.
    return platform::replaceFile(platform::toNativePath(reportFilePath(settings, name, "htm")), text);
}

}  // namespace qv::glimmark
