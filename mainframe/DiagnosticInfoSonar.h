#pragma once
// The sonar diagnostic window ("Diagnostic Information", dialog 312): the sonar command link,
// the service and fault flags, power, temperature, time source and serial-port states of the
// sonar's health reply, the towfish diagnostics link with its nine status lamps, the gap filler,
// and on double-click the time-synchronisation status line. The frame's pass calls refresh
// every 200 ms while the window is visible; it rebuilds and repaints only when a watched value
// changed or a lamp blinks (each paint alternates a blinking lamp's hatch).
//
// User-interface thread only.

#include <array>
#include <optional>

#include "mainframe/DiagnosticWindow.h"

namespace qv {

class DiagnosticInfoSonar final : public DiagnosticWindow {
    Q_OBJECT
public:
    static constexpr int kLampTop = 223;
    static constexpr int kLampSize = 26;
    static constexpr int kFirstLampLeft = 19;
    static constexpr int kLampStep = 55;
    static constexpr std::array<const char*, kLampCount> kLampLabels{" ESW", "WPWR", " LAN", "WLAN", " PWR",
                                                                     " RXD", "MLAN", " DSL", "400V"};
    static constexpr std::array<QRgb, kLampCount> kLampColours{
        qRgb(16, 244, 16), qRgb(16, 244, 16), qRgb(16, 244, 16), qRgb(16, 244, 16), qRgb(244, 16, 16),
        qRgb(244, 255, 40), qRgb(16, 244, 16), qRgb(16, 244, 16), qRgb(244, 16, 16)};

    DiagnosticInfoSonar(const COkarn2App& app, const GeneralSettings& general, DiagnosticSources sources,
                        std::function<void()> onDone, QWidget* parent = nullptr);

    void refresh() override;
    // Rebuilds the lines and lamps from the last-shown copies and repaints the panel.
    void buildText();

    const SonarDiagnosticText& text() const { return text_; }
    bool detailView() const { return detailView_; }
    // The double-click: the detail view off, or the time statistics reset and the view on.
    void toggleDetailView();
    // Where lamp k was drawn on the last paint (none: not shown).
    std::optional<QRect> lampBox(int k) const { return lampBoxes_[static_cast<size_t>(k)]; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Watched {
        LinkWatch link;
        uint32_t w0 = 0, w4 = 0, w32 = 0, w76 = 0;
        int32_t w48 = 0, w52 = 0;
        uint8_t b36 = 0, b40 = 0, b41 = 0;
        std::array<uint8_t, 16> ports{};
        bool diagnosticsConnected = false;
        DiagnosticsFields diagnostics;
        bool gapFiller = false;
        bool operator==(const Watched&) const = default;
    };
    Watched current(const SonarHealthFields& health) const;
    void paintPanel();

    Watched shown_;
    SonarHealthFields health_;
    SonarDiagnosticText text_;
    bool detailView_ = false;
    bool rebuildPending_ = false;
    std::array<std::optional<QRect>, kLampCount> lampBoxes_{};
};

}  // namespace qv
