#pragma once
// The engine's window until its real main window comes: titled "Sondrel", run modally, and
// closed by its 250 ms timer once a shutdown was requested.

#include <QDialog>
#include <QTimer>

#include "engine/core/EngineRecords.h"

namespace qv::engine {

class InterimWindow : public QDialog {
    Q_OBJECT
public:
    explicit InterimWindow(EngineRecords& records, QWidget* parent = nullptr);

private:
    EngineRecords& records_;
    QTimer timer_;
};

}  // namespace qv::engine
