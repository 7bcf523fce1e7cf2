#pragma once
// The gain rows of the display pages: per row one display channel's gain (shown and typed as
// the total with the reference gain), TVG, maximum TVG, compression and, on two-sided rows,
// the starboard gain offset with the two sides' totals, and the Normalize and Norm TVG
// buttons. The video gain pages are made of these rows; the channel pages put one above their
// display controls.
//
// A side-scan row writes the port and starboard copies alike, a sub-bottom row only the
// first (ChannelGains). Every commit and every spin step is one change of the record under
// its lock; a zero spin change and text that is not a number only print the value in force.
// The page keeps copies of the values it shows: refresh reloads (and so rewrites every box)
// only when a value changed elsewhere, so text typed and not yet committed survives the
// periodic refresh. A box greys while the processing sets its value (automatic
// normalising, automatic TVG); its spin still steps.

#include <optional>
#include <vector>

#include "display/store/ChannelGains.h"
#include "pages/ControlBarPage.h"
#include "pages/PageServices.h"

namespace qv {

// The control ids of one row; 0 where the row has no such control.
struct GainRowIds {
    int gain = 0, gainSpin = 0;
    int tvg = 0, tvgSpin = 0;
    int maxTvg = 0, maxTvgSpin = 0;
    int compression = 0, compressionSpin = 0;
    int starboard = 0, starboardSpin = 0;    // starboard gain offset
    int portTotal = 0, starboardTotal = 0;
    int normalize = 0, normTvg = 0;
};

struct GainRowSpec {
    GainRowIds ids;
    int displayChannel = 0;
    bool sideScan = true;  // two-sided: both copies written
};

class GainRowPage : public ControlBarPage {
public:
    // The most characters of each box: enough for the limits with their sign.
    static constexpr int kSignedBoxChars = 4;
    static constexpr int kMaxTvgChars = 3;
    static constexpr int kCompressionChars = 3;

    void loadSettings() override;
    void refresh() override;

protected:
    // services.displaySettings is required by a page with a gain row.
    GainRowPage(const ControlPageArgs& args, const ControlPageContext& context, const PageServices& services);

    // Declares a row's controls; call in the constructor, then loadSettings at its end.
    void addGainRow(const GainRowSpec& spec);
    // Whether a record differs from what its row shows (a NaN differs).
    bool gainRowsDiffer() const;
    // Greys the boxes whose values the processing sets (automatic normalising, automatic TVG).
    void greyAutomaticBoxes();
    const PageServices& services() const { return services_; }

    void onCommitBox(int id, std::optional<double> value) override;
    void onSpin(int id, int delta) override;
    void onClick(int id) override;

private:
    // The values a row last showed; refresh compares them with the record (a NaN differs).
    struct Shown {
        int32_t gain = 0, compression = 0, tvgLimit = 0, tvg = 0;
        float referenceGain = 0;
        int32_t portOffset = 0;
        float starboardReference = 0;
        int32_t starboardOffset = 0;
        bool differs(const DisplayChannelSettings& s, bool sideScan) const;
    };
    struct Row {
        GainRowSpec spec;
        ChannelGains gains;
        Shown shown;
    };
    enum class Field { Gain, Tvg, MaxTvg, Compression, Starboard };

    Row* rowOf(int id, Field* field, bool spin);
    // Prints one field of a row (and, for the gains, the totals) and takes what it shows as
    // the row's copies.
    void show(Row& row, Field field, const DisplayChannelSettings& s);
    void showTotals(Row& row, const DisplayChannelSettings& s);

    PageServices services_;
    std::vector<Row> rows_;
};

}  // namespace qv
