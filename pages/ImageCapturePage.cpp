/*
 * Presents image capture as one row per channel, with a switch, track length, file name, folder
 * and status, and carries edits back to the capture settings. The constructor picks the rows for
 * the variant, marks and applies their channels, then declares controls bound to the rows'
 * members. Clicks and commits find their row by control id, change the channel's edited record and
 * apply it. In the other direction refreshStatus compares each row with the settings and display
 * store, reloads all rows at the first difference, and reports whether the controls must be shown
 * again.
 */
#include "pages/ImageCapturePage.h"

#include <cstdio>

#include "common/settings/SettingRanges.h"
#include "common/text/OperatorNumber.h"
#include "core/app/HardCopyTraits.h"
#include "core/app/RangeParse.h"
#include "display/store/DisplaySettings.h"
#include "recording/hardcopy/ImageCaptureSettings.h"

namespace qv {

namespace {

using Ids = ImageCapturePage::Ids;

// The order is that of Ids: check, folder, track, name, status, so 1033 is the folder button and
// 1652 the track length. The sub-bottom set serves both the Wendrik3 and the Single page. Within
// one page no id may occur twice, since rowOf returns the first match.
constexpr Ids kSubBottomIds{1651, 1033, 1652, 1653, 1756};
constexpr Ids kFirstIds{1654, 1034, 1655, 1656, 1755};
constexpr Ids kSecondIds{1657, 1661, 1658, 1660, 1754};
constexpr Ids kVeryHighIds{1663, 1036, 1659, 1665, 1666};
constexpr Ids kMotionIds{1850, 1037, 1662, 1672, 1667};

constexpr ui::ToolTipText kWendrik3Tips[] = {
    {1033, "Select Folder dialog for Sub-Bottom Image Capture files"},
    {1034, "Select Folder dialog for Low Frequency Image Capture files"},
    {1036, "Select Folder dialog for Very High Frequency Image Capture files"},
    {1037, "Select Folder dialog for Motion Tolerant Image Capture files"},
    {1661, "Select Folder dialog for High Frequency Image Capture files"},
    {1651, "Sub-Bottom Image Capture Enabled when checked"},
    {1654, "Low frequency Image Capture Enabled when checked"},
    {1657, "High frequency Image Capture Enabled when checked"},
    {1663, "Very High frequency Image Capture Enabled when checked"},
    {1850, "Motion Tolerant Image Capture Enabled when checked"},
    {1652, "Sub-Bottom Along Track Meters of Data per file [0 (Off)- 100000]"},
    {1655, "Low frequency Along Track Meters of Data per file [0 (Off)- 100000]"},
    {1658, "High frequency Along Track Meters of Data per file [0 (Off) - 100000]"},
    {1659, "Very High frequency Along Track Meters of Data per file [0 (Off) - 100000]"},
    {1662, "Motion Tolerant Along Track Meters of Data per file [0 (Off)- 100000]"},
    {1653, "File name for Sub-Bottom Image Capture files"},
    {1656, "File name for Low Frequency Image Capture files"},
    {1660, "File name for High Frequency Image Capture files"},
    {1665, "File name for Very High Frequency Image Capture files"},
    {1672, "File name for Motion Tolerant Image Capture files"},
};

constexpr ui::ToolTipText kSingleTips[] = {
    {1033, "Select Folder dialog for Image Capture files"},
    {1651, "Image Capture Enabled when checked"},
    {1652, "Along Track Meters of Data per file [0 (Off) - 100000]"},
    {1653, "File name for Image Capture files"},
};

// The pattern is the printf format itself, so it must be a literal with exactly one %s. A result
// longer than 159 characters is cut to fit the buffer.
std::string withName(const char* pattern, const std::string& name) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, name.c_str());
    return text;
}

}  // namespace

// The order of the body matters: rows_ must be complete before the controls are bound to its
// members, and reload needs the rows to know which channels to read.
ImageCapturePage::ImageCapturePage(const ControlPageArgs& args, const ControlPageContext& context, Variant variant,
                                   int singleChannel, SystemType systemType, ImageCaptureSettings& capture, DisplaySettings& store,
                                   ChooseFolder chooseFolder)
    : ControlBarPage(args, context),
      variant_(variant),
      capture_(capture),
      store_(store),
      chooseFolder_(std::move(chooseFolder)),
      subBottomPair_(hardCopyTraits(systemType).captureSubBottomPair) {
    switch (variant) {
    case Variant::Wendrik3:
        // The motion-tolerant row is hidden and the sub-bottom row takes its place below.
        rows_ = {{.channel = 2, .ids = kFirstIds, .name = "Low Frequency"},
                 {.channel = 3, .ids = kSecondIds, .name = "High Frequency"},
                 {.channel = 4, .ids = kVeryHighIds, .name = "Very High Frequency"},
                 {.channel = 5, .ids = kMotionIds, .name = "Motion Tolerant", .shown = false},
                 {.channel = 0, .ids = kSubBottomIds, .name = "Sub-Bottom"}};
        break;
    case Variant::Dual:
        // With a sub-bottom pair the two rows edit channels 0 and 1, otherwise 2 and 3. The
        // control ids stay the same, so only the names tell the cases apart, and the tooltips are
        // built from those names.
        rows_ = {{.channel = subBottomPair_ ? 0 : 2, .ids = kFirstIds, .name = subBottomPair_ ? "Sub-Bottom 0" : "Low frequency"},
                 {.channel = subBottomPair_ ? 1 : 3, .ids = kSecondIds,
                  .name = subBottomPair_ ? "Sub-Bottom 1" : "High frequency"}};
        break;
    case Variant::Single:
        rows_ = {{.channel = singleChannel, .ids = kSubBottomIds, .name = "Image Capture"}};
        break;
    }
    // Comes before the apply calls so that they work on records already marked present. A hidden
    // row's channel is marked too.
    for (const Row& r : rows_) capture_.modifyEdited(r.channel, [](ImageCaptureChannelSettings& s) { s.Present = 1; });
    if (variant == Variant::Wendrik3) {
        // This variant applies every channel, whether or not a row shows it; channel 1, for one,
        // has no row here. The other variants apply only the channels of their rows.
        for (int c = 0; c < ImageCaptureSettings::kChannels; ++c) {
            capture_.applyChannelState(c);
            capture_.applyChannelFormat(c);
        }
    } else {
        for (const Row& r : rows_) {
            capture_.applyChannelState(r.channel);
            capture_.applyChannelFormat(r.channel);
        }
    }
    declareControls();
    reload();
}

// Row 0 gets -101 to -104, row 1 gets -201 to -204. Being computed from the row index alone, the
// ids come out the same in declareControls and imageCaptureLayout without being stored.
std::array<int, 4> ImageCapturePage::labelIds(size_t row) {
    // Ids no control of the dialog has.
    const int base = -100 * (static_cast<int>(row) + 1);
    return {base - 1, base - 2, base - 3, base - 4};
}

void ImageCapturePage::declareControls() {
    for (size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        const std::array<int, 4> labels = labelIds(i);
        addControl(labels[0], ui::ControlKind::Label, rowLabel(row));
        addControl(labels[1], ui::ControlKind::Label, "Length:");
        addControl(labels[2], ui::ControlKind::Label, "Meters");
        addControl(labels[3], ui::ControlKind::Label, "File Name:");
        addControl(row.ids.check, ui::ControlKind::Check, "Image Capture On");
        addControl(row.ids.track, ui::ControlKind::Edit);
        addControl(row.ids.name, ui::ControlKind::Edit).maxChars = 99;
        addControl(row.ids.folder, ui::ControlKind::Button, "Folder...");
        addControl(row.ids.status, ui::ControlKind::Text).selectable = true;
        // The controls are tied to members of elements in rows_, so the vector must not grow,
        // shrink or be reordered from here on; reload overwrites the elements in place.
        bindState(row.ids.check, row.check);
        bindText(row.ids.track, row.trackText);
        bindText(row.ids.name, row.fileName);
        bindText(row.ids.status, row.statusText);
        // A hidden row is still declared, bound and loaded; only its visibility differs. Its
        // labels are not in Ids and have to be hidden separately.
        if (!row.shown) {
            for (int id : labels) member(id).visible = false;
            show({row.ids.check, row.ids.track, row.ids.name, row.ids.folder, row.ids.status}, false);
        }
    }
    switch (variant_) {
    case Variant::Wendrik3:
        setToolTips(kWendrik3Tips);
        break;
    case Variant::Single:
        setToolTips(kSingleTips);
        break;
    case Variant::Dual: {
        const std::string& first = rows_[0].name;
        const std::string& second = rows_[1].name;
        const std::pair<int, std::string> texts[] = {
            {1034, withName("Select Folder dialog for %s Image Capture files", first)},
            {1661, withName("Select Folder dialog for %s Image Capture files", second)},
            {1654, withName("%s Image Capture Enabled when checked", first)},
            {1657, withName("%s Image Capture Enabled when checked", second)},
            {1655, withName("%s Along Track Meters of Data per file [0 (Off)- 100000]", first)},
            {1658, withName("%s Along Track Meters of Data per file [0 (Off) - 100000]", second)},
            {1656, withName("File name for %s Image Capture files", first)},
            {1660, withName("File name for %s Image Capture files", second)},
        };
        // The texts first: the table views them.
        tipTexts_.reserve(std::size(texts));
        for (const auto& [id, text] : texts) tipTexts_.push_back(text);
        // A separate loop, run once tipTexts_ is complete: while strings are still being added, a
        // reallocation could leave views of earlier ones dangling. Both vectors are members so
        // that the table and its texts outlive this function.
        for (size_t i = 0; i < std::size(texts); ++i) tips_.push_back({texts[i].first, tipTexts_[i]});
        setToolTips(tips_);
        break;
    }
    }
}

// Hidden rows get their grid line too. The nine cells must keep the same order in every row, or
// the columns no longer line up.
ui::FormLayout imageCaptureLayout(const ImageCapturePage& page) {
    ui::LayoutGroup grid{.grid = true};
    for (size_t i = 0; i < page.rows().size(); ++i) {
        const ImageCapturePage::Ids ids = page.rows()[i].ids;
        const std::array<int, 4> labels = ImageCapturePage::labelIds(i);
        grid.rows.push_back({{labels[0], {}},
                             {ids.check, {}},
                             {labels[1], {}},
                             {ids.track, {}},
                             {labels[2], {}},
                             {labels[3], {}},
                             {ids.name, {}},
                             {ids.folder, {}},
                             {ids.status, {}}});
    }
    return ui::FormLayout{{std::move(grid)}};
}

void ImageCapturePage::onClick(int id) {
    // Label ids belong to no row in rowOf, so they end here with null.
    const Row* row = rowOf(id);
    if (!row) return;
    if (id == row->ids.check) toggleCapture(id, row->check != 0);
    else if (id == row->ids.folder) chooseFolder(id);
}

void ImageCapturePage::onCommitText(int id) {
    const Row* row = rowOf(id);
    if (!row) return;
    // The text passed is the row's own bound member, so the handler receives a reference into the
    // row it is about to change.
    if (id == row->ids.name) commitFileName(id, row->fileName);
    else if (id == row->ids.track) commitTrackLength(id, row->trackText);
}

void ImageCapturePage::refresh() {
    if (refreshStatus()) updateData(false);
}

void ImageCapturePage::loadSettings() {
    // reload raises the push request and refreshStatus clears it again, so the next refresh does
    // not repeat the update made here. The result can be ignored because updateData runs in any
    // case.
    reload();
    refreshStatus();
    updateData(false);
}

const ImageCapturePage::Row* ImageCapturePage::rowOf(int id) const {
    for (const Row& r : rows_) {
        if (id == r.ids.check || id == r.ids.folder || id == r.ids.track || id == r.ids.name || id == r.ids.status)
            return &r;
    }
    return nullptr;
}

ImageCapturePage::Row* ImageCapturePage::mutableRow(int id) {
    // Casting const away is allowed here: rows_ is not const, and this method is callable only on
    // a page that is not const. It saves a second copy of the search.
    return const_cast<Row*>(rowOf(id));
}

std::string ImageCapturePage::rowLabel(const Row& row) const {
    return row.name + ":";
}

std::string ImageCapturePage::statusText(int status, const std::string& currentFile) {
    // Zero and above mean no error. A negative status that matches neither named constant gets the
    // last message.
    if (status >= 0) return currentFile;
    if (status == ImageCaptureSettings::kFolderMissing) return "Error: Invalid Folder";
    if (status == ImageCaptureSettings::kBufferError) return "Error: Buffer Error";
    return "Error: JPEF Error";
}

// The switch comes from the display store, everything else from the capture settings. The numeric
// track and status are kept beside their texts because refreshStatus compares the raw values;
// track text still being typed is therefore not taken for a change.
void ImageCapturePage::loadRow(Row& row) {
    row.check = store_.getChannel(row.channel).captureEnable != 0 ? 1 : 0;
    const ImageCaptureChannelSettings s = capture_.edited(row.channel);
    row.track = s.UnitsPerNewFile;
    row.trackText = std::to_string(s.UnitsPerNewFile);
    row.fileName = s.FileName;
    row.folder = s.FileDirecotry;
    row.currentFile = capture_.getFileName(row.channel);
    row.status = capture_.getStatus(row.channel);
    row.statusText = statusText(row.status, row.currentFile);
}

void ImageCapturePage::reload() {
    for (Row& r : rows_) loadRow(r);
    pushPending_ = true;
}

bool ImageCapturePage::refreshStatus() {
    for (const Row& r : rows_) {
        const ImageCaptureChannelSettings s = capture_.edited(r.channel);
        // Reduced to 0 or 1 exactly as in loadRow. Compared raw, a stored 2 would differ from the
        // row's 1 on each call and cause endless reloads.
        const int check = store_.getChannel(r.channel).captureEnable != 0 ? 1 : 0;
        if (check != r.check || s.UnitsPerNewFile != r.track || s.FileName != r.fileName ||
            s.FileDirecotry != r.folder || capture_.getFileName(r.channel) != r.currentFile ||
            capture_.getStatus(r.channel) != r.status) {
            // One difference reloads all rows, so looking at the remaining ones would gain
            // nothing.
            reload();
            break;
        }
    }
    // Reads and clears the request in one go. It may also stem from an earlier reload, such as the
    // constructor's, so the result can be true although no value differed just now.
    const bool pending = pushPending_;
    pushPending_ = false;
    return pending;
}

void ImageCapturePage::toggleCapture(int checkId, bool on) {
    Row* row = mutableRow(checkId);
    if (!row) return;
    row->check = on ? 1 : 0;
    // The folder is tested only when switching on; switching off goes straight to switchCapture.
    // With a missing folder and a cancelled chooser, check falls back to 0 and switchCapture is
    // told false.
    if (on && !ImageCaptureSettings::folderExists(row->folder)) {
        row->statusText = "Error: Invalid Folder";
        const std::optional<std::string> chosen = chooseFolder_ ? chooseFolder_(row->folder) : std::nullopt;
        // Picking the folder already on record counts as no choice, the same as cancelling.
        if (chosen && *chosen != capture_.edited(row->channel).FileDirecotry) {
            capture_.modifyEdited(row->channel, [&](ImageCaptureChannelSettings& s) { s.FileDirecotry = *chosen; });
            // Keeps the row equal to the record, so that refreshStatus does not take the page's
            // own edit for a change from outside.
            row->folder = *chosen;
        } else {
            row->check = 0;  // no new folder: capture stays off
        }
    }
    capture_.switchCapture(row->channel, row->check != 0);
}

// Unlike toggleCapture this leaves the switch as it is. Cancelling, picking the same folder or
// having no chooser changes nothing and applies nothing.
void ImageCapturePage::chooseFolder(int buttonId) {
    Row* row = mutableRow(buttonId);
    if (!row || !chooseFolder_) return;
    const std::optional<std::string> chosen = chooseFolder_(row->folder);
    if (!chosen || *chosen == capture_.edited(row->channel).FileDirecotry) return;
    capture_.modifyEdited(row->channel, [&](ImageCaptureChannelSettings& s) { s.FileDirecotry = *chosen; });
    row->folder = *chosen;
    capture_.applyChannelState(row->channel);
}

void ImageCapturePage::commitFileName(int nameId, const std::string& text) {
    Row* row = mutableRow(nameId);
    if (!row) return;
    row->fileName = text;
    // A commit can arrive without any edit, for instance when the operator merely leaves the box.
    // Returning here avoids applying the channel again for an unchanged name.
    if (text == capture_.edited(row->channel).FileName) return;
    capture_.modifyEdited(row->channel, [&](ImageCaptureChannelSettings& s) { s.FileName = text; });
    capture_.applyChannelState(row->channel);
}

void ImageCapturePage::commitTrackLength(int trackId, const std::string& text) {
    Row* row = mutableRow(trackId);
    if (!row) return;
    // A length outside the range is held to its nearest end and text without a number changes
    // nothing; either way the word stands beside the box.
    constexpr settings::ValueRange<int32_t> kRange = settings::kCaptureTrackPerFile;
    const IntInRange value = parseIntInRange(text, "%d", kRange.lo, kRange.hi);
    if (value.valid) {
        // Says so when the entry was held to the range: with an upper end of 100000, typing 200000
        // gives value 100000 and typed 200000, which differ, while typing 50 gives no message.
        if (const std::optional<int64_t> typed = readOperatorInteger(text); typed && *typed != value.value)
            sayBounded(trackId, kRange.lo, kRange.hi, value.value);
        capture_.modifyEdited(row->channel, [&](ImageCaptureChannelSettings& s) { s.UnitsPerNewFile = value.value; });
        capture_.applyChannelState(row->channel);
    } else {
        refuseEntry(trackId, kNotANumber);
    }
    // The box shows the value in force, also when the text was no number.
    row->track = capture_.edited(row->channel).UnitsPerNewFile;
    // Has to come last: when called from onCommitText, text refers to this very trackText, so
    // writing it earlier would change the entry before it is parsed.
    row->trackText = std::to_string(row->track);
}

std::string ImageCapturePage::toolTip(int id) const {
    // An id without a tip yields an empty string, so callers need not handle an optional.
    return ControlBarPage::toolTip(id).value_or(std::string());
}

}  // namespace qv
