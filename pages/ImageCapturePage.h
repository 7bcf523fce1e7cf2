#pragma once
// The image-capture pages of the control bar, without their window: per capture channel shown,
// "Image Capture On", the folder, the base file name, the track length per file and the name
// of the file being written (or the capture error). Three variants differ only in the channels
// they show: PropPageImageCaptureControlWendrik3 (the five-channel model; the motion-tolerant
// row hidden), PropPageImageCaptureControlDual (two channels) and
// PropPageImageCaptureControlSingle (one). They edit the capture settings' channel records,
// apply them, and mirror the on/off state in the display channel with the same index.
//
// The page holds no capture state of its own: the display channel's flag and the capture
// settings are the truth, and refreshStatus brings the page back to them. The folder chooser
// is a function the page is given, so a test can answer it.
//
// A form model: per row the label, "Image Capture On", the track length, the file name, the
// folder button and the status text are its controls, bound to the row's members, laid out
// by imageCaptureLayout in the generic page window. User-interface thread only.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/app/SystemType.h"
#include "pages/ControlBarPage.h"
#include "ui/FormLayout.h"

namespace qv {

class DisplaySettings;
class ImageCaptureSettings;

class ImageCapturePage final : public ControlBarPage {
public:
    enum class Variant { Wendrik3, Dual, Single };
    // The chooser opened at a folder: the folder chosen, or none when cancelled.
    using ChooseFolder = std::function<std::optional<std::string>(const std::string& start)>;

    struct Ids {
        int check, folder, track, name, status;
    };
    // One channel as the page shows it.
    struct Row {
        int channel = 0;
        Ids ids{};
        std::string name = {};  // "Low frequency", "Sub-Bottom 0", ...
        bool shown = true;      // the Wendrik3 page hides its motion-tolerant row
        int check = 0;
        std::string trackText = {};
        int track = 0;
        std::string fileName = {};
        std::string folder = {};
        std::string currentFile = {};
        int status = 0;
        std::string statusText = {};
    };

    // Construction marks the page's channels present and applies them. singleChannel: the
    // channel of the Single page.
    ImageCapturePage(const ControlPageArgs& args, const ControlPageContext& context, Variant variant,
                     int singleChannel, SystemType systemType, ImageCaptureSettings& capture, DisplaySettings& store,
                     ChooseFolder chooseFolder);

    Variant variant() const { return variant_; }
    const std::vector<Row>& rows() const { return rows_; }
    // The row of a control id, or null.
    const Row* rowOf(int id) const;
    // The caption of the row's label on the page ("Sub-Bottom 0:" ...).
    std::string rowLabel(const Row& row) const;

    // Handlers, each with what the control holds now; the window shows the rows afterwards.
    void toggleCapture(int checkId, bool on);
    void chooseFolder(int buttonId);
    void commitFileName(int nameId, const std::string& text);
    void commitTrackLength(int trackId, const std::string& text);

    // The display tick while the page is shown: the rows shown again when a value changed.
    void refresh() override;
    // Every row again from the settings, shown at once.
    void loadSettings() override;
    void reload();
    // Reloads at the first value that changed; true when the controls must be shown again
    // (the request is then cleared).
    bool refreshStatus();

    std::string toolTip(int id) const;
    // The ids of the labels of a row (its name, "Length:", "Meters", "File Name:"), which the
    // page hides with the row.
    static std::array<int, 4> labelIds(size_t row);
    // What the status text says for a status and the current file.
    static std::string statusText(int status, const std::string& currentFile);

private:
    Row* mutableRow(int id);
    void loadRow(Row& row);
    void declareControls();
    void onClick(int id) override;
    void onCommitText(int id) override;

    Variant variant_;
    ImageCaptureSettings& capture_;
    DisplaySettings& store_;
    ChooseFolder chooseFolder_;
    bool subBottomPair_ = false;
    std::vector<Row> rows_;
    std::vector<std::string> tipTexts_;
    std::vector<ui::ToolTipText> tips_;
};

// The rows in a grid: label, "Image Capture On", "Length:", track, "Meters", "File Name:", name,
// folder button, status.
ui::FormLayout imageCaptureLayout(const ImageCapturePage& page);

}  // namespace qv
