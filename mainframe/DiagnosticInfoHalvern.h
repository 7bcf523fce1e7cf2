#pragma once
// The tow-link (Halvern) diagnostic window ("Diagnostic Information", dialog 288), in place of
// the sonar diagnostic window while "HalvernPort" is set: the sonar command link and a short
// health summary, the modem's state and link figures, and "Reset Halvern", which asks the
// modem monitor for the modem's reset sequence. The reset button has an id of its own: Escape
// ends the window as "Done" does and never resets the modem (a reset can drop the telemetry).
//
// User-interface thread only.

#include "mainframe/DiagnosticWindow.h"

namespace qv {

class DiagnosticInfoHalvern final : public DiagnosticWindow {
    Q_OBJECT
public:
    static constexpr int kResetControlId = 1300;

    DiagnosticInfoHalvern(const COkarn2App& app, const GeneralSettings& general, DiagnosticSources sources,
                          std::function<void()> onDone, QWidget* parent = nullptr);

    void refresh() override;
    void buildText();
    void onResetHalvern();

    const HalvernDiagnosticText& text() const { return text_; }
    QPushButton* resetButton() const { return reset_; }

private:
    struct Watched {
        LinkWatch link;
        int32_t pollCount = -1;
        uint32_t w0 = 0, w4 = 0, w32 = 0;
        int32_t w44 = 0, w48 = 0, w52 = 0;
        uint8_t b36 = 0;
        bool operator==(const Watched&) const = default;
    };
    void paintPanel();

    Watched shown_;
    SonarHealthFields health_;
    HalvernDiagnosticText text_;
    QPushButton* reset_ = nullptr;
};

}  // namespace qv
