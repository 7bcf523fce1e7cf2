#pragma once
// A monitoring dialog of the engine's main window: modeless, with its caption. Closing it
// (its own close button or Escape) tells the main window, which keeps its menu item and
// placement in step.

#include <QDialog>

namespace qv::engine {

class MonitoringDialog : public QDialog {
    Q_OBJECT
public:
    MonitoringDialog(const QString& caption, QWidget* parent);

signals:
    void closedByUser();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
};

}  // namespace qv::engine
