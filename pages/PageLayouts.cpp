// The layouts of the transmit and signal pages: the controls of each dialog in its rows.

#include "pages/PageLayout.h"

#include "pages/SignalPage.h"
#include "pages/proppageTransmit.h"
#include "pages/proppageTransmitMP.h"
#include "pages/proppageTransmitMardisC.h"
#include "pages/proppageTransmitMardisDF.h"
#include "pages/proppageTransmitVYR.h"
#include "pages/transmitDashelMPPropPage.h"
#include "pages/transmitMardisPropPage.h"

namespace qv {
namespace {

constexpr std::string_view kKHzDash = "KHz  --   ";
constexpr std::string_view kKHz = "KHz";

// "Signal Meter", "Frequencies" and "Number of Pulses" of a page with two frequencies, high
// frequency on top.
std::vector<LayoutGroup> twoFrequencyMeters(int highPort, int highStarboard, int lowPort, int lowStarboard,
                                            int highStart, int highEnd, int lowStart, int lowEnd, int highPulses,
                                            int lowPulses) {
    std::vector<LayoutGroup> groups = {
        {0, "Signal Meter",
         {{{0, "High Frequency:"}, {0, "Port:"}, {highPort, {}}, {0, "Starboard:"}, {highStarboard, {}}},
          {{0, "Low Frequency:"}, {0, "Port:"}, {lowPort, {}}, {0, "Starboard:"}, {lowStarboard, {}}}}},
        {0, "Frequencies",
         {{{highStart, {}}, {0, kKHzDash}, {highEnd, {}}, {0, kKHz}},
          {{lowStart, {}}, {0, kKHzDash}, {lowEnd, {}}, {0, kKHz}}}},
    };
    if (highPulses != 0) groups.push_back({0, "Number of Pulses", {{{highPulses, {}}}, {{lowPulses, {}}}}});
    return groups;
}

PageLayout withMeters(PageLayout layout, std::vector<LayoutGroup> meters) {
    for (LayoutGroup& g : meters) layout.groups.push_back(std::move(g));
    return layout;
}

}  // namespace

const PageLayout& transmitLayout() {
    using P = proppageTransmit;
    static const PageLayout kLayout{{{0, {},
                                      {{{0, "High:"}, {P::HighOn, {}}, {0, "Range (M):"}, {P::HighRange, {}}, {P::HighSpin, {}}},
                                       {{0, "Low:"}, {P::LowOn, {}}, {0, "Range (M):"}, {P::LowRange, {}}, {P::LowSpin, {}}}}}}};
    return kLayout;
}

const PageLayout& transmitMPLayout() {
    using P = proppageTransmitMP;
    static const PageLayout kLayout{{
        {0, {},
         {{{P::SonarOn, {}}, {0, "Range (M):"}, {P::Range, {}}, {P::RangeSpin, {}}},
          {{0, "Survey Speed (Knots):"}, {P::SurveySpeed, {}}}}},
        {0, {}, {{{P::PulseText, {}}}}},
        {0, "Signal Meter", {{{0, "Port:"}, {P::PortLevel, {}}}, {{0, "Starboard:"}, {P::StarboardLevel, {}}}}},
    }};
    return kLayout;
}

const PageLayout& transmitVYRLayout() {
    using P = proppageTransmitVYR;
    static const PageLayout kLayout{{
        {0, {}, {{{P::SonarOn, {}}}, {{0, "Range (Yards):"}, {P::Range, {}}, {P::RangeSpin, {}}}}},
        {0, "Signal Meter", {{{0, "Port:"}, {P::PortLevel, {}}}, {{0, "Starboard:"}, {P::StarboardLevel, {}}}}},
    }};
    return kLayout;
}

const PageLayout& transmitMardisDFLayout() {
    using P = proppageTransmitMardisDF;
    static const PageLayout kLayout{{
        {0, {}, {{{P::SonarOn, {}}}, {{0, "Range (M):"}, {P::Range, {}}, {P::RangeSpin, {}}}}},
        {0, "Signal Meter", {{{0, "Port:"}, {P::PortLevel, {}}}, {{0, "Starboard:"}, {P::StarboardLevel, {}}}}},
    }};
    return kLayout;
}

const PageLayout& transmitMardisLayout() {
    using P = transmitMardisPropPage;
    static const PageLayout kLayout = withMeters(
        PageLayout{{{0, {}, {{{0, "High:"}, {P::HighOn, {}}}, {{0, "Low:"}, {P::LowOn, {}}}}},
                    {P::RangeGroup, {}, {{{P::HighRange, {}}, {P::HighSpin, {}}}, {{P::LowRange, {}}, {P::LowSpin, {}}}}}}},
        twoFrequencyMeters(P::HighPortLevel, P::HighStarboardLevel, P::LowPortLevel, P::LowStarboardLevel,
                           P::HighStart, P::HighEnd, P::LowStart, P::LowEnd, 0, 0));
    return kLayout;
}

const PageLayout& transmitMardisCLayout() {
    using P = proppageTransmitMardisC;
    static const PageLayout kLayout{{
        {0, "High Definition Mode (HDM)",
         {{{P::HdmHighOn, {}}, {0, "Range (M):"}, {P::HdmHighRange, {}}, {P::HdmHighSpin, {}}},
          {{P::HdmLowOn, {}}, {0, "Range (M):"}, {P::HdmLowRange, {}}, {P::HdmLowSpin, {}}}}},
        {P::HighSpeedGroup, {},
         {{{P::HsmHighOn, {}}, {0, "Range (M):"}, {P::HsmHighRange, {}}, {P::HsmHighSpin, {}}},
          {{P::HsmLowOn, {}}, {0, "Range (M):"}, {P::HsmLowRange, {}}, {P::HsmLowSpin, {}}}}},
    }};
    return kLayout;
}

const PageLayout& transmitDashelMPLayout() {
    using P = transmitDashelMPPropPage;
    static const PageLayout kLayout = withMeters(
        PageLayout{{
            {0, {},
             {{{0, "High:"}, {P::HighOn, {}}, {0, "Range (M):"}, {P::HighRange, {}}, {P::HighSpin, {}}},
              {{0, "Low:"}, {P::LowOn, {}}, {0, "Range (M):"}, {P::LowRange, {}}, {P::LowSpin, {}}}}},
            {0, "Mode", {{{P::HighDefinition, {}}}, {{P::HighSpeed, {}}}, {{P::SurveySpeedLabel, {}}, {P::SurveySpeed, {}}}}},
        }},
        twoFrequencyMeters(P::HighPortLevel, P::HighStarboardLevel, P::LowPortLevel, P::LowStarboardLevel,
                           P::HighStart, P::HighEnd, P::LowStart, P::LowEnd, P::HighPulses, P::LowPulses));
    return kLayout;
}

const PageLayout& receiveLayout() {
    using S = SignalPage;
    static const PageLayout kLayout{
        twoFrequencyMeters(S::HighPortLevel, S::HighStarboardLevel, S::LowPortLevel, S::LowStarboardLevel,
                           S::HighStart, S::HighEnd, S::LowStart, S::LowEnd, S::HighPulses, S::LowPulses)};
    return kLayout;
}

const PageLayout& receiveCLayout() {
    using S = SignalPage;
    static const PageLayout kLayout = withMeters(
        receiveLayout(),
        {{0, "Sub-Bottom",
          {{{0, "Signal Meter:"}, {S::SubBottomLevel, {}}},
           {{0, "Number of Pulses:"}, {S::SubBottomPulses, {}}},
           {{0, "Frequencies:"}, {S::SubBottomStart, {}}, {0, kKHzDash}, {S::SubBottomEnd, {}}, {0, kKHz}}}}});
    return kLayout;
}

}  // namespace qv
