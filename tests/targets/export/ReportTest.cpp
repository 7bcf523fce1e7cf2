/*
 * Checks the two files made for a person to look at: a JPEG of the target with a red mark around
 * its point, and an HTML page that shows that JPEG beside the measured values. The JPEG is decoded
 * by outside tools and sampled pixel by pixel. The HTML is compared as text, with a small
 * tokenizer for tag nesting and an ordered list of fragments for content, and is then written to
 * disk to check its line ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <set>

#include "targets/export/TargetReport.h"
#include "targets/model/Target.h"
#include "tests/targets/support/ExportFixture.h"

namespace qv::glimmark {
namespace {

using test::ExportFixture;
using test::run;

// The limits are loose because JPEG compression is lossy and pure red does not survive exactly.
bool isRed(const uint8_t* p) { return p[0] > 200 && p[1] < 70 && p[2] < 70; }

TEST(TargetJpeg, IndependentToolsReadItAndFindTheMark) {
    ExportFixture f(600, 400, 120);
    ASSERT_TRUE(writeJpegImage(*f.target, "Target-1-5", f.ref, f.settings));
    const std::string file = f.tmp.file("Target-1-5.jpg");
    int status = -1;
    const std::string info = run("jpeginfo -c '" + file + "'", &status);
    EXPECT_EQ(status, 0) << info;
    // The pattern accepts extra spaces before the height, which jpeginfo pads into columns.
    EXPECT_TRUE(std::regex_search(info, std::regex("600 x +400 24bit"))) << info;
    EXPECT_NE(info.find("OK"), std::string::npos) << info;
    const test::Ppm ppm = test::readPpm(run("djpeg -pnm '" + file + "'"));
    ASSERT_EQ(ppm.width, 600);
    ASSERT_EQ(ppm.height, 400);
    // The arms around (120, 200): left and right pairs of rows, upper and lower pairs of columns.
    for (int c : {99, 105, 113}) EXPECT_TRUE(isRed(ppm.at(c, 199)) && isRed(ppm.at(c, 201))) << c;
    // Pixels are addressed column first, then row. The mark's lines run one pixel to either side
    // of the point's row and column, here rows 199 and 201.
    for (int c : {126, 133, 140}) EXPECT_TRUE(isRed(ppm.at(c, 199)) && isRed(ppm.at(c, 201))) << c;
    for (int r : {179, 186, 193, 206, 213, 220}) EXPECT_TRUE(isRed(ppm.at(119, r)) && isRed(ppm.at(121, r))) << r;
    EXPECT_FALSE(isRed(ppm.at(120, 200)));  // the point itself is left free
    EXPECT_FALSE(isRed(ppm.at(300, 300)));
}

// Around column 120 the left arm is seen from 99 to 113, which is 21 to 7 columns before the
// point. Around column 10 that would begin at -11, so the left arm is dropped, while the right arm
// (column 20) and the upper arm (column 9, row 190) are still drawn.
TEST(TargetJpeg, MarkPartsThatDoNotFitAreLeftOut) {
    ExportFixture f(600, 400, 10);
    ASSERT_TRUE(writeJpegImage(*f.target, "near-edge", f.ref, f.settings));
    const test::Ppm ppm = test::readPpm(run("djpeg -pnm '" + f.tmp.file("near-edge.jpg") + "'"));
    ASSERT_EQ(ppm.width, 600);
    for (int c = 0; c < 8; ++c) EXPECT_FALSE(isRed(ppm.at(c, 199))) << c;  // no left arms at column 10
    EXPECT_TRUE(isRed(ppm.at(20, 199)));
    EXPECT_TRUE(isRed(ppm.at(9, 190)));
    // No picture without a usable image.
    ExportFixture none;
    // Without an image the writer must report failure instead of producing an empty file.
    none.ref.targetImage = nullptr;
    EXPECT_FALSE(writeJpegImage(*none.target, "x", none.ref, none.settings));
}

// A test-only tokenizer: the element tags in order, checked to close in order.
std::vector<std::string> tags(const std::string& html, bool& balanced) {
    // The stack holds the elements still open; the order list gets every tag, closing ones with a
    // leading slash.
    std::vector<std::string> open, order;
    balanced = true;
    std::regex tag("<(/?)([A-Za-z]+)[^>]*>");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), tag); it != std::sregex_iterator(); ++it) {
        std::string name = (*it)[2];
        for (char& c : name) c = static_cast<char>(std::tolower(c));
        order.push_back((*it)[1].str() + name);
        // An img element has no closing tag, so pushing it would make every page with a picture
        // look unbalanced.
        if (name == "img") continue;
        if ((*it)[1] == "/") {
            // The emptiness test must come first, since back() on an empty vector is undefined. A
            // wrong closing tag still pops one entry, so scanning goes on after the mismatch.
            if (open.empty() || open.back() != name) balanced = false;
            if (!open.empty()) open.pop_back();
        } else {
            open.push_back(name);
        }
    }
    // Anything left open at the end of the text also counts as unbalanced.
    if (!open.empty()) balanced = false;
    return order;
}

TEST(TargetHtml, TextSequenceAndRows) {
    ExportFixture f;
    target& t = *f.target;
    t.positionComputed = true;
    t.mainPing()->data.coordinateUnits = 1;
    t.record.targetX = 1234.5;
    t.record.targetY = 678.25;
    t.record.groundRange = 25.4;
    t.mainPing()->data.heading = 12345;
    t.mainPing()->data.speed = 45;
    t.measurement.length = 12.5;
    t.measurement.width = 3.0;
    // The markup characters must come out as entities, and CR and LF each turn into one space,
    // hence the two spaces before the closing P in the expected text.
    t.record.setRemarks("<wreck> & \"mast\"\r\n");
    const std::string html = formatHtmlReport(t, "Target-1-5", f.ref, f.settings);
    bool balanced = false;
    tags(html, balanced);
    EXPECT_TRUE(balanced) << html;
    // The numbers are padded to fixed widths, so the spaces in these fragments are part of the
    // check. No height is set yet, and the Width cell is followed directly by the end of its row.
    const char* sequence[] = {
        "<HTML>\n<HEAD>\n<TITLE>Target-1-5</TITLE>\n</HEAD>\n<BODY  leftmargin=\"0\"",
        "<P>&nbsp;</P>\n<B><P ALIGN=\"CENTER\">Target-1-5</P></B>\n",
        "<P ALIGN=\"CENTER\"><IMG SRC=\"Target-1-5.jpg\" WIDTH=600 HEIGHT=400></P>\n<FONT SIZE=2>\n</FONT>\n",
        "<P ALIGN=\"CENTER\">&lt;wreck&gt; &amp; &quot;mast&quot;  </P>\n",
        "<tr COLSPAN=\"2\"><td>Target X:</td><td>    1234.50</td>\n<td>Target Y:</td><td>     678.25</td></tr>\n",
        "<tr COLSPAN=\"2\">\n<td>Heading:</td><td>  123.45 Degrees</td>\n",
        "<td>Ground Range:</td><td>    25.4 Meters to Starboard</td>\n",
        "</tr><tr COLSPAN=\"2\">\n<td>Speed:</td><td>     4.5 Knots</td>\n<td>File:</td><td> D:\\Data\\Line-0007.okd</td>\n",
        "</tr><tr COLSPAN=\"2\">\n<td>Length:</td><td>    12.50 Meters</td>\n<td>Width:</td><td>     3.00 Meters</td>\n</tr>\n",
        "</TABLE></P>\n<div align=\"center\"><center>",
        "</TBODY></table></center></div></BODY>\n</HTML>\n",
    };
    size_t at = 0;
    for (const char* piece : sequence) {
        const size_t found = html.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << "\n---\n" << html;
        // Moving past the whole fragment keeps the next one from matching inside it and enforces
        // the order.
        at = found + std::strlen(piece);
    }

    // With a height the height cell starts a new row.
    t.measurement.height = 1.5;
    const std::string withHeight = formatHtmlReport(t, "Target-1-5", f.ref, f.settings);
    EXPECT_NE(withHeight.find("<td>Width:</td><td>     3.00 Meters</td>\n</tr><tr COLSPAN=\"2\">\n<td>Height:"),
              std::string::npos);

    // A sub-bottom target has neither ground range nor height; units 0 give no position row.
    t.record.systemType = 5;
    // The computed position is still set in the record; units 0 alone must suppress its row.
    t.mainPing()->data.coordinateUnits = 0;
    const std::string subBottom = formatHtmlReport(t, "Target-1-5", f.ref, f.settings);
    EXPECT_EQ(subBottom.find("Ground Range"), std::string::npos);
    // The height of 1.5 is still set here, so its absence is due to the system type.
    EXPECT_EQ(subBottom.find("Height"), std::string::npos);
    EXPECT_EQ(subBottom.find("Target X"), std::string::npos);

    ASSERT_TRUE(writeHtmlReport(t, "Target-1-5", f.ref, f.settings));
    const std::string stored = test::TempDir::read(f.tmp.file("Target-1-5.htm"));
    // The formatted text uses bare line feeds; the writer turns them into CR LF in the file.
    EXPECT_NE(stored.find("<HTML>\r\n<HEAD>\r\n"), std::string::npos);
}

}  // namespace
}  // namespace qv::glimmark
