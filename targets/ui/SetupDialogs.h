#pragma once
// The three modal dialogs of the Configure menu. Each copies the [Main] settings into its
// controls when it is made and copies them back only on OK (the settings file is written at
// exit): Target Settings (numbering and folders), Log File Configuration (what the logs
// write) and Navigation Overrides (the heading source).

#include <QDialog>
#include <map>

#include "targets/settings/MainSettings.h"

class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;

namespace qv::glimmark {

// Target Settings, dialog 129.
class CSetupDialog final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 129;
    static constexpr int kMaxTextChars = 250;

    CSetupDialog(MainSettings& settings, QWidget* parent);
    QLineEdit* edit(int id) const;

    // OK: an over-long text is refused with the standard prompt and a number box holding no
    // number with a word beside it, and the dialog stays open; otherwise the numbers and the
    // texts go into the settings.
    void accept() override;

private:
    MainSettings& settings_;
    std::map<int, QLineEdit*> edits_;
    // Under each number box, the word on a refused entry.
    std::map<int, QLabel*> notes_;
    QFormLayout* form_ = nullptr;
};

// Log File Configuration, dialog 173.
class ASCIILoggingConfiguration final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 173;

    ASCIILoggingConfiguration(MainSettings& settings, QWidget* parent);
    QCheckBox* box(int id) const;
    // OK: each key becomes 1 when its box is checked, else 0.
    void accept() override;

private:
    MainSettings& settings_;
    std::map<int, QCheckBox*> boxes_;
};

// Navigation Overrides, dialog 175.
class NavigationOverrides final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 175;
    static constexpr int kCourseAsHeading = 1080;

    NavigationOverrides(MainSettings& settings, QWidget* parent);
    QCheckBox* box() const { return box_; }
    void accept() override;

private:
    MainSettings& settings_;
    QCheckBox* box_;
};

}  // namespace qv::glimmark
