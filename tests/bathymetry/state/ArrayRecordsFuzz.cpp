// Array records from outside: whatever the sonar sends as an ArrayInfoMessage or an
// ArrayCalibrationMessage, and whatever text an array information or calibration file holds,
// must be taken or refused within bounds; a taken calibration record holds exactly the
// tables its counts announce, and what the bathymetry state takes of it leaves the array's
// frequency a number and an element spacing within the block's range.
//
// Input: byte 0 picks what is fed (0 a 1009 body, 1 a 1011 body, 2 an information file,
// 3 a calibration file after a valid information file), byte 1 the channel or side; the rest
// is the body or the text.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "bathymetry/state/BathyProcessingState.h"
#include "bathymetry/state/SonarArrayInfo.h"
#include "core/app/COkarn2App.h"
#include "core/app/SystemTypeTable.h"
#include "core/settings/BathyBinningSettings.h"

namespace {

using namespace qv;

constexpr std::string_view kInformation =
    "[ArrayInformation20]\nSerialNumber0=S1\nSerialNumber1=S2\nPartNumber0=P1\nPartNumber1=P2\n"
    "ArrayElements0=10\nArrayElements1=10\nElementSpacing0=0.003\nElementSpacing1=0.003\n"
    "Frequency0=455\nFrequency1=455\nMountingDirection0=0\nMountingDirection1=fore\n";

bool spacingKept(float before, float after) {
    return after == before || (after >= 1e-5f && after <= 0.1f);
}

// A 1011 record through a fresh bathymetry state of a bathymetric type.
void feedState(const SonarMessage& m) {
    static COkarn2App* const app = [] {
        auto* a = new COkarn2App;
        a->systemType = SystemType{41};
        a->applySystemTypeRow(systemTypeRow(SystemType{41}), "");
        return a;
    }();
    static BathyBinningSettings binning(*app);
    BathyProcessingState state(*app, binning);
    const BathyParameters before = state.getParameters();
    if (!state.takeArrayCalibration(m)) return;
    const BathyParameters after = state.getParameters();
    if (!std::isfinite(after.arrayFrequency)) std::abort();
    if (!spacingKept(before.block.PortElementSpacing, after.block.PortElementSpacing) ||
        !spacingKept(before.block.StbdElementSpacing, after.block.StbdElementSpacing))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int what = data[0] % 4;
    const uint8_t channel = data[1] % 3;
    const std::span<const uint8_t> rest(data + 2, size - 2);
    SonarArrayInfo info(20);
    if (what <= 1) {
        const uint16_t type = what == 0 ? ArrayInfoMessage : ArrayCalibrationMessage;
        SonarMessagePtr m = makeMessage(type, static_cast<uint32_t>(rest.size()), CommandReply);
        if (!m) return 0;
        m->header.subsystem = 20;
        m->header.channel = channel;
        std::copy(rest.begin(), rest.end(), m->body().begin());
        if (info.takeMessage(*m) && type == ArrayCalibrationMessage) {
            const SonarMessage* kept = info.calibrationMessage(channel);
            CalibrationBlock block;
            std::memcpy(&block, kept->body().data(), sizeof block);
            if (kept->bodySize() != calibrationBodySize(block.tables, block.entries)) std::abort();
        }
        if (type == ArrayCalibrationMessage) feedState(*m);
        ArrayInfoResult named = NONE;
        (void)info.calibrationFileName(channel % 2, named);
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
    if (what == 2) {
        info.takeArrayInformationText(text);
    } else {
        if (info.takeArrayInformationText(kInformation) != NONE) std::abort();
        if (info.takeCalibrationText(channel, text) == NONE) {
            const SonarMessage* kept = info.calibrationMessage(channel);
            CalibrationBlock block;
            std::memcpy(&block, kept->body().data(), sizeof block);
            if (block.tables < 1 || block.tables > 12 || block.entries < 2 || block.entries > 400) std::abort();
            if (kept->bodySize() != calibrationBodySize(block.tables, block.entries)) std::abort();
        }
    }
    return 0;
}
