#pragma once
// The side-scan transmit pages built of frequency rows (the three-frequency pages, the
// two-frequency bathymetric page and the one-frequency bathymetric page): per row "Sonar On",
// the range box and its spin on that row's slot, and on the pages with a rate column the
// "Ping Rate (%):" slider that lengthens the range sent to the sonar, which slows the ping
// rate. One row's slider is in use, chosen by the system type's rateSliderSlot trait; every
// slider of the page acts on that row.
//
// The slider runs over 0..64 with a step of 2 and a page of 5 and keeps its position within
// 0..60; position p gives the divisor (5 p + 100) / 100, so 20 halves the ping rate and 60
// quarters it.

#include <initializer_list>
#include <span>
#include <vector>

#include "pages/SonarPage.h"

namespace qv {

struct SideScanRow {
    int slot;
    int flagBit;  // of the application's transmit flags
    int on, box, spin;
    // The rate column; 0 on pages without one (a label of 0: a fixed one).
    int rateLabel = 0, slider = 0, percent = 0;
};

class SideScanRowsPage : public SonarPage {
public:
    // The control ids of the side-scan transmit pages (the three-frequency, Ulvain and Tesmir
    // pages share the dialog ids; each page has the ones its layout places).
    enum Control : int {
        VeryHighOn = 1601,
        VeryHighRange = 1606,
        VeryHighSpin = 1607,
        HighOn = 1597,
        HighRange = 1598,
        HighSpin = 1599,
        LowOn = 1595,
        LowRange = 1594,
        LowSpin = 1596,
        VeryHighRateLabel = 1609,
        VeryHighSlider = 1486,
        VeryHighPercent = 1488,
        HighRateLabel = 1604,
        HighSlider = 1485,
        HighPercent = 1487,
        LowRateLabel = 1605,
        LowSlider = 1600,
        LowPercent = 1603,
        FrequencyGroup = 1690,
        DurationGroup = 1482,
        MeterGroup = 1691,
        FirstUnitLabel = 1692,  // per band (low first) "KHz  -", "KHz", "ms", "-"
        LowPortLevel = 267,
        LowStarboardLevel = 268,
        HighPortLevel = 269,
        HighStarboardLevel = 270,
        VeryHighPortLevel = 277,
        VeryHighStarboardLevel = 278,
        LowStart = 271,
        LowEnd = 272,
        HighStart = 273,
        HighEnd = 274,
        VeryHighStart = 275,
        VeryHighEnd = 276,
        LowDuration = 1497,
        HighDuration = 1602,
        VeryHighDuration = 1608,
        NemtorVeryHighPort = 1852,
        NemtorHighPort = 1853,
        NemtorLowPort = 1854,
        NemtorVeryHighStarboard = 1855,
        NemtorHighStarboard = 1856,
        NemtorLowStarboard = 274,
        NemtorVeryHighStart = 1857,
        NemtorHighStart = 1858,
        NemtorLowStart = 1859,
        NemtorVeryHighEnd = 1860,
        NemtorHighEnd = 1861,
        NemtorLowEnd = 1862,
        SonarOn = 255,
        Range = 258,
        RangeSpin = 259,
        Slider = 1484,
        Percent = 1486,
        Duration = 1496,
        PortLevel = 267,
        StarboardLevel = 268,
        Start = 271,
        End = 272,
        PulsesGroup = 1481,
        Pulses = 275,
    };

    static constexpr int kSliderEnd = 64;
    static constexpr int kSliderLine = 2;
    static constexpr int kSliderPage = 5;
    static constexpr int kSliderHighest = 60;

    void loadSettings() override;

    // The position the slider keeps of one the operator moved it to: within 0..kSliderHighest.
    static int sliderPosition(int moved);
    static float divisorAt(int position) { return (5.0f * static_cast<float>(position) + 100.0f) / 100.0f; }

protected:
    // upLadder: the rungs the up arrow goes to; downLadder: those the down arrow goes to.
    SideScanRowsPage(const ControlPageArgs& args, const ControlPageContext& context, const PageServices& services,
                     MeterRules meters, std::vector<SideScanRow> rows, std::span<const float> upLadder,
                     std::span<const float> downLadder);

    const std::vector<SideScanRow>& rows() const { return rows_; }

    // The status part of the pages with one: the "Frequencies", "Duration" and "Signal Meter"
    // groups, the unit labels from firstUnit on (per band "KHz  -", "KHz", "ms", "-"), and
    // per band (0 low, 1 high, 2 very high) its levels (2 band, 2 band + 1), frequencies and
    // pulse duration.
    struct BandMeters {
        int port, starboard, start, end, duration;
    };
    void addStatusPart(int frequencyGroup, int durationGroup, int meterGroup, int firstUnit,
                       std::initializer_list<BandMeters> bands);
    // The row whose slider is in use (the trait's slot), null on a page without a rate column.
    const SideScanRow* sliderRow() const;
    // Shows the slider in use at position 0 with its label and percentage.
    void showSlider();
    // Whether a row's transmission or range, or the percentage, differs from what is shown.
    bool rowsMoved() const;
    // The percentage of the slider's slot; 0 on a page without a rate column.
    int percentNow() const;

    void onClick(int id) override;
    void onCommitBox(int id, std::optional<double> value) override;
    void onSpin(int id, int delta) override;
    void onSlide(int id, int position) override;
    // After a row's "Sonar On" was sent.
    virtual void rowSwitched(const SideScanRow&, bool) {}

private:
    const SideScanRow* rowOf(int id) const;

    std::vector<SideScanRow> rows_;
    std::vector<ShownSlot> shown_;
    std::span<const float> upLadder_;
    std::span<const float> downLadder_;
    int percent_ = 0;
};

}  // namespace qv
