#pragma once
// The display processing's hand-over to the XTF writer (XtfOutput): each completed side-scan
// pair and each sub-bottom trace, as received, goes to the recorder as one routed record while
// the display processing handles the ping on the sonarInputBus worker. Only what a recording
// in progress takes is handed over: the kind the model writes it to must be active (kinds
// without a file are not even tried, "A.xtf" included).

#include <cstdint>

#include "display/dataproc/DataProcessorServices.h"

namespace qv {

class StorageDataProcessor;
class XtfNeighbours;

class XtfHandOver final : public XtfOutput {
public:
    // Both must outlive the hand-over.
    XtfHandOver(StorageDataProcessor& recorder, const XtfNeighbours& neighbours)
        : recorder_(recorder), neighbours_(neighbours) {}

    bool sideScanWanted() override;
    bool subBottomWanted() override;
    void writeSideScan(const SonarMessage& port, const SonarMessage& starboard) override;
    void writeSubBottom(const SonarMessage& trace) override;

private:
    bool recording(int kind) const;

    StorageDataProcessor& recorder_;
    const XtfNeighbours& neighbours_;
};

}  // namespace qv
