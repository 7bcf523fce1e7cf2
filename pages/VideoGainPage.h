#pragma once
// The video gain pages ("Video Gains", "Sub-Bottom Video Gains"): proppageDisplay (high and
// low frequency side-scan rows), proppageDisplayThree (very high, high and low frequency
// side-scan rows on display channels 4, 3 and 2; no system type places it), proppageDisplaySS and proppageDisplayVYR (one side-scan
// row), proppageDisplaySB (one sub-bottom row) and proppageDisplaySBPP (the secondary and the
// primary sub-bottom rows). One class: each page is a row of one table, which gives its rows'
// control ids, display channels and kinds and its tool tips.

#include <span>

#include "pages/GainRowPage.h"

namespace qv {

class VideoGainPage final : public GainRowPage {
public:
    // The page slots this class serves.
    static bool serves(ControlPageId id);

    // args.id must be one of the video gain slots.
    VideoGainPage(const ControlPageArgs& args, const ControlPageContext& context, const PageServices& services);

    // The rows of a page class (empty for a slot it does not serve).
    static std::span<const GainRowSpec> rowsOf(ControlPageId id);
};

}  // namespace qv
