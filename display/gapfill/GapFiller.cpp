#include "display/gapfill/GapFiller.h"

#include "common/settings/ProfileSection.h"
#include "core/app/COkarn2App.h"
#include "core/bus/MessageProcessor.h"

namespace qv {

GapFiller::GapFiller(COkarn2App& app, MessageProcessor& displayBus, BathyParameterSource* parameters)
    : app_(app), bus_(displayBus), processor_(displayBus, parameters) {}

GapFiller::~GapFiller() {
    stop();
}

void GapFiller::loadSettings() {
    settings::ProfileSection section(app_.profile(), kSection);
    processor_.setManualAltitude(section.readFloatOrStore(kManualAltitudeKey, -1.0f, true));
    processor_.setAverageWindow(section.readFloatOrStore(kWindowKey, 10.0f, true));
}

void GapFiller::start() {
    // The processor's state belongs to the bus worker once registered: it is set up while
    // it is off the bus.
    stop();
    processor_.init(app_.bathyFrequency);
    bus_.addObserver(&processor_);
    registered_ = true;
}

void GapFiller::stop() {
    if (!registered_) return;
    bus_.removeObserver(&processor_);
    registered_ = false;
}

}  // namespace qv
