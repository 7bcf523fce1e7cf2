// The "Status" page: its texts for one ping by system type and settings, and its window's
// drawing and repaints.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <string>

#include "pages/StatusPageWidget.h"
#include "pages/proppageStatusAlt.h"
#include "core/app/SystemTypeTable.h"

namespace qv {
namespace {

using Texts = proppageStatusAlt::Texts;

Texts formatted(int systemType, const LatestValues& latest, const StatusPageSettings& settings = {}) {
    Texts t{};
    proppageStatusAlt::format(t, SystemType{systemType}, latest, settings);
    return t;
}

LatestValues aPing() {
    LatestValues l;
    l.coordinateUnits = 2;
    l.positionY = -(10 * 600000 + 305000);  // 10 degrees 30.5 minutes south
    l.positionX = 10 * 600000 + 305000;
    l.dateTime = {2026, 15, 8, 5, 9};
    l.heading = 9000;
    l.altitude = 12345;
    l.depth = 20.0f;
    l.speed = 4.25f;
    l.speedValid = 1;
    l.course = 32.5f;
    l.courseValid = 1;
    return l;
}

TEST(StatusPageTexts, PositionDateTimeAndCourse) {
    const Texts t = formatted(0, aPing());
    EXPECT_EQ(t[0], "Lat:");
    EXPECT_EQ(t[2], "  10 : 30.5000 S");
    EXPECT_EQ(t[3], "  10 : 30.5000 E");
    EXPECT_EQ(t[22], "Jan. 15, 2026");
    EXPECT_EQ(t[23], " 8:05:09");
    EXPECT_EQ(t[7], " 4.25");
    EXPECT_EQ(t[6], " 32.50");
    EXPECT_EQ(t[29], "Towfish Sensors");
    EXPECT_EQ(formatted(27, aPing())[29], "Sonar Sensors");

    LatestValues l = aPing();
    l.positionY = -l.positionY;
    l.speedValid = 0;
    l.courseValid = 0;
    l.coordinateUnits = 1;
    l.positionX = 1234;
    EXPECT_EQ(formatted(0, l)[2], "1234 mm");
    EXPECT_EQ(formatted(0, l)[7], " NA");
    EXPECT_EQ(formatted(0, l)[6], " NA") << "a ping without a course";
    l.coordinateUnits = 2;
    EXPECT_EQ(formatted(0, l)[2], "  10 : 30.5000 N");
    l.coordinateUnits = 0;
    EXPECT_EQ(formatted(0, l)[3], " NA");

    const struct {
        std::array<int16_t, 5> dateTime;
        int format;
        const char* date;
        const char* time;
    } dates[] = {
        {{1990, 15, 1, 2, 3}, 1, " NA", " 1:02:03"},
        {{2026, 0, 1, 2, 3}, 1, " NA", " 1:02:03"},
        {{2026, 46, 1, -1, 3}, 2, " 2/15/2026", " NA"},
        {{2026, 46, 1, 2, 3}, 3, "2026/02/15", " 1:02:03"},
        {{2026, 46, 1, 2, 3}, 4, "15/02/2026", " 1:02:03"},
        {{2026, 46, 1, 2, 3}, 5, " NA", " 1:02:03"},
    };
    for (const auto& d : dates) {
        l.dateTime = d.dateTime;
        l.dateFormat = d.format;
        const Texts t2 = formatted(0, l);
        EXPECT_EQ(t2[22], d.date) << d.dateTime[0] << " " << d.dateTime[1] << " format " << d.format;
        EXPECT_EQ(t2[23], d.time);
    }
}

TEST(StatusPageTexts, SensorsByTypeAndSettings) {
    LatestValues l = aPing();
    l.heading = 36000;
    EXPECT_EQ(formatted(0, l)[10], " 360.0");
    l.heading = 36001;
    EXPECT_EQ(formatted(0, l)[10], " NA");
    l.altitude = 0;
    EXPECT_EQ(formatted(0, l)[11], " NA");
    EXPECT_EQ(formatted(5, l)[11], " NA");

    // A negative depth with the depth as pressure source: " NA" except on types 1 and 30.
    l.depth = -3.0f;
    StatusPageSettings depthSource{.pressureSource = 2};
    EXPECT_EQ(formatted(0, l, depthSource)[19], " NA");
    EXPECT_EQ(formatted(1, l, depthSource)[19], "   -3.0");
    EXPECT_EQ(formatted(30, l, depthSource)[19], "   -3.0");
    l.pressure = 12345;
    const Texts pressure = formatted(0, l, {.pressureSource = 1});
    EXPECT_EQ(pressure[17], "Pressure:");
    EXPECT_EQ(pressure[19], "  12.345");
    EXPECT_EQ(formatted(0, l)[17], "");

    // Type 18: a clearance above the depth has no ice draft.
    l = aPing();
    l.altitude = 30000;  // 98.4 ft
    l.depth = 10.0f;     // 32.8 ft
    Texts ice = formatted(18, l);
    EXPECT_EQ(ice[4], "Ice Draft (feet):");
    EXPECT_EQ(ice[22], " 98.4");
    EXPECT_EQ(ice[6], " NA");
    l.depth = 40.0f;  // 131.2 ft: a draft of 32.8 ft
    EXPECT_EQ(formatted(18, l)[6], "   32.8");

    // Type 12: the ice value takes the navigation depth offset.
    l = aPing();
    l.altitude = 5000;
    l.depth = 10.0f;
    EXPECT_EQ(formatted(12, l, {.pressureSource = 2})[2], "    5.5");
    EXPECT_EQ(formatted(12, l, {.pressureSource = 2, .navigationDepthOffset = 1.0f})[2], "    6.6");
    EXPECT_EQ(formatted(12, l, {.pressureSource = 1})[2], " NA");

    // Type 62: altitude and depth in the survey's units.
    l = aPing();
    l.altitude = 10000;
    l.depth = 10.0f;
    const Texts feet = formatted(62, l, {.depthUnits = 1});
    EXPECT_EQ(feet[11], "  32.8");
    EXPECT_EQ(feet[19], "   32.8");
    EXPECT_EQ(formatted(62, l, {.depthUnits = 2})[19], "   10.9");
    EXPECT_EQ(formatted(62, l, {.depthUnits = 0})[11], "  10.0");
}

// Every type drawn by the towfish routine: the label names the sonar's sensors on 27, 33, 41-46,
// 50, 51 and 54-59; the depth is the sonar's own (" NA" unless valid) on those and on 52 and
// 53 too, whatever the pressure source; the other types follow "PressureSource".
TEST(StatusPageTexts, TheSonarsDepthAndTheSensorLabelByType) {
    auto in = [](int type, std::initializer_list<std::pair<int, int>> ranges) {
        for (const auto& [first, last] : ranges)
            if (type >= first && type <= last) return true;
        return false;
    };
    LatestValues valid = aPing();
    valid.depthOrPressureValid = 1;
    valid.pressure = 12345;
    LatestValues invalid = valid;
    invalid.depthOrPressureValid = 0;
    const StatusPageSettings pressureSource{.pressureSource = 1};
    for (int type = 0; type <= 75; ++type) {
        const bool towfish = in(type, {{0, 0}, {4, 4}, {6, 6}, {13, 15}, {20, 20}, {22, 22}, {26, 29}, {32, 33},
                                       {37, 47}, {50, 59}, {66, 67}, {69, 75}});
        if (!towfish) continue;
        SCOPED_TRACE(type);
        const bool sonarLabel = in(type, {{27, 27}, {33, 33}, {41, 46}, {50, 51}, {54, 59}});
        const bool sonarDepth = in(type, {{27, 27}, {33, 33}, {41, 46}, {50, 59}});
        const Texts t = formatted(type, valid, pressureSource);
        EXPECT_EQ(t[29], sonarLabel ? "Sonar Sensors" : "Towfish Sensors");
        EXPECT_EQ(t[17], sonarDepth ? "Depth:" : "Pressure:");
        EXPECT_EQ(t[19], sonarDepth ? "   20.0" : "  12.345");
        EXPECT_EQ(formatted(type, invalid, pressureSource)[19], sonarDepth ? " NA" : "  12.345");
    }
}

TEST(StatusPageWindow, DrawsBlackOnWhiteAtTheLayoutAndRepaintsOnlyAfterAPing) {
    ControlPageArgs args{};
    args.id = ControlPageId::StatusAlt;
    StatusPageWidget widget(args, std::make_unique<proppageStatusAlt>(SystemType{0}, nullptr, StatusPageSources{}));
    widget.resize(1100, 90);
    widget.setAutoFillBackground(true);
    QPalette grey = widget.palette();
    grey.setColor(QPalette::Window, Qt::gray);
    widget.setPalette(grey);
    const QImage image = widget.grab().toImage();
    // The "Navigation" heading at (195, 3): a white cell with black ink in it; the page around
    // stays grey.
    bool white = false, black = false;
    for (int y = 3; y < 20; ++y)
        for (int x = 195; x < 260; ++x) {
            white = white || image.pixel(x, y) == qRgb(255, 255, 255);
            black = black || qGray(image.pixel(x, y)) < 60;
        }
    EXPECT_TRUE(white);
    EXPECT_TRUE(black);
    EXPECT_EQ(image.pixel(150, 10), QColor(Qt::gray).rgb());

    // The tick repaints only after a ping changed the texts; hidden, refresh is not called.
    widget.show();
    QApplication::processEvents();
    const int painted = widget.paints();
    widget.refresh();
    EXPECT_EQ(widget.paints(), painted);
    widget.loadSettings();
    widget.refresh();
    EXPECT_EQ(widget.paints(), painted + 1);
    widget.refresh();
    EXPECT_EQ(widget.paints(), painted + 1);
}

// At the page's width in the default main window (1100 x 300) every text of every layout stands
// whole, inside the page, and meets no other: labels beside their values, with the widest
// readings a survey gives (a full position, the longest date, a pressure).
TEST(StatusPageWindow, EveryLabelStandsWholeBesideItsValueAtTheDefaultWidth) {
    constexpr int kPageWidth = 1090;
    LatestValues l = aPing();
    l.dateTime = {2026, 349, 23, 59, 59};  // Dec. 15, 2026
    l.dateFormat = 1;
    l.positionY = -(179 * 600000 + 599999);
    l.positionX = -(179 * 600000 + 599999);
    l.heading = 35999;
    l.pitch = -32000;
    l.roll = -32000;
    l.altitude = 1234567;
    l.pressure = 1234567;
    l.course = -359.99f;
    l.speed = -99.99f;
    int layoutsChecked = 0;
    for (int number = 0; number < kSystemTypeCount; ++number) {
        const SystemType type{number};
        const std::vector<StatusTextPlace>& layout = statusPageLayout(frameTraits(type).statusPage);
        if (layout.empty()) continue;
        for (int pressureSource : {1, 2}) {
            StatusPageSettings settings;
            settings.pressureSource = pressureSource;
            Texts t{};
            proppageStatusAlt::format(t, type, l, settings);
            QFont font(QStringLiteral("Segoe UI"));
            font.setPixelSize(20);
            font.setWeight(QFont::DemiBold);
            const std::vector<StatusPageWidget::PlacedText> placed = StatusPageWidget::arrange(t, layout, font, kPageWidth);
            const QFontMetrics metrics(font);
            for (const StatusPageWidget::PlacedText& p : placed) {
                const QString text = QString::fromStdString(t[static_cast<size_t>(p.text)]);
                EXPECT_GE(p.box.width(), metrics.horizontalAdvance(text)) << number << ": " << t[static_cast<size_t>(p.text)];
                EXPECT_GE(p.box.left(), 0) << number << ": " << t[static_cast<size_t>(p.text)];
                EXPECT_LE(p.box.right(), kPageWidth - 1) << number << ": " << t[static_cast<size_t>(p.text)] << " cut at the page's edge";
                EXPECT_LE(p.box.bottom(), 84 - 1) << number << ": " << t[static_cast<size_t>(p.text)];
            }
            for (size_t a = 0; a < placed.size(); ++a)
                for (size_t b = a + 1; b < placed.size(); ++b)
                    EXPECT_FALSE(placed[a].box.intersects(placed[b].box))
                        << number << ": \"" << t[static_cast<size_t>(placed[a].text)] << "\" meets \""
                        << t[static_cast<size_t>(placed[b].text)] << "\"";
            EXPECT_GE(metrics.height(), 14) << number << ": still a readable size";
            ++layoutsChecked;
        }
    }
    EXPECT_GT(layoutsChecked, 6);
}

}  // namespace
}  // namespace qv
