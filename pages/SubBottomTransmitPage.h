#pragma once
// What the sub-bottom transmit pages share (the one-pulse page proppageTransmitSB and the
// two-pulse page proppageTransmitSBPP, both on slot 0): "Transmit On", the ping rate with its
// halving and doubling ladder, start delay and data size, the transmit level whose spin is
// stored at each click, the multi-ping mode that greys the pulse choice and the timing boxes,
// the actual ping rate from the status of the latest pings, and the main frame's permission to
// transmit, shown on "Transmit On" (the sonar facade switches the sub-bottom off when the
// permission is withdrawn, whether or not the page is shown).

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "pages/SonarPage.h"

namespace qv {

class SubBottomTransmitPage : public SonarPage {
public:
    enum Control : int {
        TransmitOn = 255,
        Rate = 258,
        RateSpin = 259,
        Delay = 262,
        DelaySpin = 263,
        Size = 264,
        SizeSpin = 265,
        PrimaryPulse = 272,
        SecondaryPulse = 273,
        Level = 1070,
        LevelSpin = 1718,
        ActualRate = 1679,
        RateLabel = 1715,
    };
    static constexpr int kSlot = 0;

    void loadSettings() override;

    // The ping rate ladder: the rate after one step of the spin (delta < 0 the up arrow).
    static float rateStep(float rate, int delta);

    // The transmit level being edited (percent).
    float pendingLevel() const { return level_; }

protected:
    SubBottomTransmitPage(const ControlPageArgs& args, const ControlPageContext& context, const PageServices& services,
                          MeterRules meters);

    // Declares the controls of both pages but the pulse lists and meters.
    void addTimingControls();
    // The tool tips of those controls and the page's own; the table must outlive the page.
    static std::vector<ui::ToolTipText> toolTipsWith(std::initializer_list<ui::ToolTipText> own);

    // The refresh steps, each on a fresh copy of slot 0 where it sends.
    // The multi-ping mode: when it changed, the given lists and the timing boxes follow it;
    // returns whether the page must load its settings again.
    bool followMultipingMode(std::initializer_list<int> lists);
    // Whether a value shown differs from the record in force.
    bool shownValuesDiffer(const SubsystemConfig& c) const;
    // The main frame's permission shown on "Transmit On"; returns whether it was withdrawn
    // since the last look (the page loads its settings again: the facade switched it off).
    bool followTransmitPermission();
    // The actual ping rate text; secondRate: the rate of the second channel, when it pings.
    void showActualRate(std::optional<float> secondRate);
    // Rate box and spin follow the rate mode; the controls are written when pending.
    void redraw();

    int multipingMode() const;
    float pingPeriod(int statusSlot) const;
    void setPulseSelectionValid(bool valid) const;
    void applySubBottomLayout() const;

    void onCommitBox(int id, std::optional<double> value) override;
    void onSpin(int id, int delta) override;
    void onClick(int id) override;
    // After "Transmit On" was sent.
    virtual void transmitSwitched() {}

    ControlPageContext context_;
    float level_ = 0;
    // What the last loadSettings showed.
    struct Loaded {
        int32_t sonarOn = 0;
        float rate = 0;
        float delay = 0;
        float size = 0;
        float level = 0;
    } loaded_;
    int lastMode_ = -1;
    float shownRate_ = -1;
    float shownSecondRate_ = -1;
    int32_t shownPulses_ = -1;
    bool transmitAllowed_ = true;

private:
    void commitRate(std::optional<double> typed);
    void commitMetres(int box, std::optional<double> typed);
    void stepMetres(int box, int delta);
    void commitLevel(std::optional<double> typed);
};

}  // namespace qv
