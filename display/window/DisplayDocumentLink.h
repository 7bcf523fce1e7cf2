#pragma once
// What the display window needs of the display document: showing one processed trace (the
// document routes it to its views and frees it), re-applying the display settings, copying
// the dirty views to the screen, and the latest values the serial outputs send.
// User-interface thread only.

#include <cstdint>
#include <memory>

#include "display/store/DisplayMessage.h"

namespace qv {

struct SerialOutputValues {
    float depthMetres = 0;
    int32_t altitudeMillimetres = 0;
    uint16_t headingHundredths = 0;  // hundredths of a degree
};

class DisplayDocumentLink {
public:
    virtual ~DisplayDocumentLink() = default;
    // Shows the record; the record is the document's from the call on, also when it throws.
    virtual void showRecord(std::unique_ptr<DisplayMessage> record) = 0;
    // The update without a record: the views take the display settings again.
    virtual void applySettings() = 0;
    // Every view whose image changed copies it to the screen, once.
    virtual void redrawViews() = 0;
    virtual SerialOutputValues latestSerialValues() const = 0;
    // The document's own display settings, reloaded after a configuration was loaded.
    virtual void loadSettings() = 0;
};

}  // namespace qv
