#pragma once
// The control bar's "Printer" pages: printing on and off, the extra printer gain and, where the
// sonar has two pulses or two side-scan frequencies, which display channel is printed. One
// class, each page class a row of one table:
// - proppagePrintControlGEO (sub-bottom sonars): prints channel `Frequency` (0 primary,
//   1 secondary pulse); the "Channel:" list shows on the dual-pulse types 48, 49 and 68;
// - proppagePrintControlMP: prints channel 2;
// - proppagePrintControlSS: prints channel 2 at `Frequency` 20 (low), else channel 3, chosen
//   in the "Frequency:" list.
// The pages keep no settings: the gain and the printed frequency are the chart printer's
// (edited, then applied), printing on is the printed channel's printEnable (written under the
// channel's lock and ended by its markChanged), which makes the display processing hand that
// channel's traces to the printer. User-interface thread only.

#include "common/settings/SettingRanges.h"
#include "core/app/SystemType.h"
#include "pages/ControlBarPage.h"
#include "pages/PageServices.h"
#include "pages/PrinterSwitch.h"
#include "ui/FormLayout.h"

namespace qv {

class DisplaySettings;
class PrinterSettings;

// The display channel the chart printer prints, from its `Frequency`: 0 or 1 is that channel
// (the sub-bottom pulses), anything else none. What "Turn Transmit On" switches off.
class PrintedChannel final : public ChartPrinterChannel {
public:
    // Hands itself to the switch, and takes itself back when it goes.
    PrintedChannel(const PrinterSettings& printer, PrinterSwitch& printerSwitch);
    ~PrintedChannel() override;
    PrintedChannel(const PrintedChannel&) = delete;
    PrintedChannel& operator=(const PrintedChannel&) = delete;

    int printerDisplayChannel() const override;

private:
    const PrinterSettings& printer_;
    PrinterSwitch& switch_;
};

class PrinterPage final : public ControlBarPage {
public:
    enum Control : int {
        Gain = 1007,
        GainSpin = 1008,
        FrequencyList = 1097,
        PrinterOn = 1106,
        ChannelLabel = 1667,
        ChannelList = 1668,
    };
    static constexpr settings::ValueRange<float> kGain = settings::kPrinterGain;
    static constexpr float kGainStep = 0.1f;

    // A row of the page-class table.
    struct Spec;
    static bool serves(ControlPageId id);

    // args.id must be one of the slots served; services.displaySettings, services.printer and
    // services.app are required.
    PrinterPage(const ControlPageArgs& args, const ControlPageContext& context, const PageServices& services);

    void loadSettings() override;
    void refresh() override;

    // The display channel printed at the printer's frequency in force (-1 none).
    int printedChannel() const;

private:
    struct Shown {
        int32_t printEnable = 0;
        float gain = 0;
        int32_t frequency = -1;
    };
    int printedChannelAt(int32_t frequency) const;
    int32_t printEnableOf(int channel) const;
    void onActivate() override;
    void onCommitBox(int id, std::optional<double> value) override;
    void onSpin(int id, int delta) override;
    void onClick(int id) override;
    void fillChannelList();
    void fillFrequencyList();
    void selectFrequency();
    void listChosen(int id, int index);
    void writeGain(float value);
    void showGain();
    void setPrintEnable(int channel, bool on);

    const Spec& spec_;
    DisplaySettings& store_;
    PrinterSettings& printer_;
    SystemType systemType_;
    Shown shown_;
    bool listFilled_ = false;
};

const ui::FormLayout& printerLayout(ControlPageId id);

}  // namespace qv
