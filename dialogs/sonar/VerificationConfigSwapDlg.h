#pragma once
// The modal confirmation of a new installed array or survey mode ("Configure Sonar Arrays",
// "Configure Survey Mode"): its text, the switch button (OK) and the keep button (Cancel). It
// stays above the other windows while it is shown.

#include <QDialog>

#include "dialogs/sonar/SonarConfigSelection.h"

namespace qv {

class VerificationConfigSwapDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kText = 1899;
    static constexpr int kSwitch = 1033;
    static constexpr int kKeep = 1034;

    VerificationConfigSwapDlg(const ArraySwitchTexts& texts, QWidget* parent = nullptr);
};

}  // namespace qv
