#pragma once
// "Sonar Heave": whether the sonar inverts the heave input of its attitude sensor. Shows what
// the sonar last reported; a click on the check box sends the new value and asks again. A sonar
// that never answered the question needs a newer software and gets no check box.
//
// User-interface thread only.

#include "dialogs/sonar/SonarOptionAccess.h"
#include "ui/FormLayout.h"
#include "ui/FormModel.h"

namespace qv {

// The status line of the sonar option dialogs.
inline constexpr int kSonarOptionStatus = 1648;
inline constexpr const char* kSonarNotConnected = "Sonar Not Connected";
inline constexpr const char* kSonarUpgradeRequired = "Sonar software upgrade required. Please contact Pelworth.";
// The status line for the command link's state word and whether the sonar reported a usable
// value of the option: empty only when both hold.
const char* sonarOptionStatus(int32_t linkWord, bool reported);

class SonarHeaveInversion final : public ui::FormModel {
public:
    static constexpr int kInvert = 1772;

    explicit SonarHeaveInversion(SonarOptionAccess& sonar);

    void refresh() override;

protected:
    void onClick(int id) override;

private:
    SonarOptionAccess& sonar_;
    // The first refresh always runs.
    int32_t seenLink_ = -2;
    int32_t seenValue_ = -2;
};

ui::FormLayout sonarHeaveInversionLayout();

}  // namespace qv
