#pragma once
// The hard-copy configuration dialogs without their window: "Configure Printers"
// (ConfigPrintMP, the chart printer) and "Configure Image Capture" (ConfigImageCapture, one
// per capture channel). Both edit a hard-copy format (grey scale, slant range, ping
// replication, banner, depth scale, annotation) and hand each change to the worker at once;
// the printer dialog also chooses the printer model and its network address and port.
//
// Check boxes write their field into the edited record (the three removal flags and the banner
// removal inverted: checked means shown) and apply the format; the banner switch of a capture
// channel also applies its state (the file so far is written). A replication or printer chosen
// in a list is stored and applied at once; a replication outside 1..4 found in the record
// shows as "1" and is stored back as 1 and handed over at once.
//
// The printer's port takes 100 to 65000 (to 64999 for a model whose control link takes the
// port above); another number or a text without one is refused with a word beside the box,
// which shows the port in force again. Its address is a dotted IPv4 address or a name that
// resolves; any other text is refused the same way. An address or port equal to the one in
// force (typed again, or Enter pressed twice) changes nothing: every change reconnects the
// printer and starts its banner anew.
//
// The periodic refresh refills the lists at the first pass and whenever the fields they show
// moved, reloads the controls when a shown field differs from the record, and never shows
// "Speed Correction On".
//
// User-interface thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/app/SystemType.h"
#include "core/net/NameCheck.h"
#include "recording/hardcopy/HardCopyFormat.h"
#include "ui/FormLayout.h"
#include "ui/FormModel.h"

namespace qv {

class PrinterSettings;
class ImageCaptureSettings;

namespace hardcopyctl {
inline constexpr int kInvertGray = 1143, kSlantRange = 1089, kSpeedCorrection = 1090, kReplication = 1099;
inline constexpr int kBanner = 1145, kDepthScale = 1219, kDepthLabels = 1241, kDepthBackground = 1260;
inline constexpr int kDepthInvert = 1263, kEvents = 1220, kAnnotation = 1242, kEventNumber = 1265;
inline constexpr int kEventBackground = 1261, kAnnotationInvert = 1264;
// The printer's.
inline constexpr int kInvertPrint = 1144, kReverseBanner = 1142, kPrinterModel = 1097;
inline constexpr int kHostName = 1224, kPort = 1225;
}  // namespace hardcopyctl

class HardCopyConfigDialog : public ui::FormModel {
public:
    void loadSettings() override;
    void refresh() override;

    // One state per check box of the format (the order of checkRows()).
    std::array<int, 14> checks{};

protected:
    explicit HardCopyConfigDialog(bool printer);
    struct CheckRow {
        int id;
        int32_t HardCopyFormat::* field;
        bool inverted;
        bool printerOnly;
    };
    static const std::array<CheckRow, 14>& checkRows();

    virtual HardCopyFormat format() const = 0;
    virtual void edit(const std::function<void(HardCopyFormat&)>& change) = 0;
    virtual void applyFormat() = 0;
    // A check box of the format was stored and applied.
    virtual void afterCheck(int) {}
    // The replication list's choice was stored (also when reset to 1).
    virtual void replicationStored() = 0;
    // The lists (and what they decide) from the record; the cache taken.
    virtual void fillCombos(const HardCopyFormat& f);
    virtual bool combosStale(const HardCopyFormat& f) const { return f.Replication != cachedReplication_; }
    // More than the check boxes differ from the record (the printer's address and port).
    virtual bool otherFieldsDiffer(const HardCopyFormat&) const { return false; }
    void onClick(int id) override;
    void onSelectItem(int id, int index) override;

private:
    int32_t cachedReplication_ = -1;
    bool combosFilled_ = false;
};

class ConfigPrintMP final : public HardCopyConfigDialog {
public:
    // nameResolves: whether a host name (not a dotted quad) resolves; none: the system's lookup.
    // Asked on a thread of its own, never on the window's.
    ConfigPrintMP(PrinterSettings& printer, SystemType systemType,
                  std::function<bool(const std::string& name)> nameResolves = {});
    void loadSettings() override;
    void refresh() override;

    std::string hostText, portText;

    // The model list: item text and the Type code.
    struct PrinterModel {
        const char* text;
        int32_t type;
    };
    static const std::array<PrinterModel, 5>& printerModels();

private:
    HardCopyFormat format() const override;
    void edit(const std::function<void(HardCopyFormat&)>& change) override;
    void applyFormat() override;
    void replicationStored() override;
    void fillCombos(const HardCopyFormat& f) override;
    bool combosStale(const HardCopyFormat& f) const override;
    bool otherFieldsDiffer(const HardCopyFormat& f) const override;
    void onCommitText(int id) override;
    void onSelectItem(int id, int index) override;
    void onDone() override;
    void showPort(int32_t port);
    // The typed address, once known whether it can be used.
    void takeHost(const std::string& text, bool usable);

    PrinterSettings& printer_;
    // A name typed is looked up off the window's thread; the box says it is being checked.
    net::NameCheck nameCheck_;
    int32_t cachedType_ = -1, cachedPort_ = -1;
    std::string shownHost_;
    int32_t shownPort_ = -1;
};

class ConfigImageCapture final : public HardCopyConfigDialog {
public:
    // A channel outside 0..5 acts on channel 2.
    ConfigImageCapture(ImageCaptureSettings& capture, int channel);
    int channel() const { return channel_; }

private:
    HardCopyFormat format() const override;
    void edit(const std::function<void(HardCopyFormat&)>& change) override;
    void applyFormat() override;
    void afterCheck(int id) override;
    void replicationStored() override;
    void fillCombos(const HardCopyFormat& f) override;

    ImageCaptureSettings& capture_;
    const int channel_;
};

ui::FormLayout printerDialogLayout();
ui::FormLayout imageCaptureDialogLayout();

}  // namespace qv
