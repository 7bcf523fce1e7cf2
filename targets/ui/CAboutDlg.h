#pragma once
// "About Quorvane Glimmark": the program's name and version and an OK button.

#include <QDialog>

namespace qv::glimmark {

inline constexpr const char* kGlimmarkVersionText = "Quorvane Glimmark Version 1.64";

class CAboutDlg final : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent);
};

}  // namespace qv::glimmark
