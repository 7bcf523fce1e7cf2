// Arbitrary requests from a peer through the handler tables of the command links: the
// embedded link's, the sub-bottom interface's and the standard link's (validation first).
// Nothing may read or write outside a body or a record, answer twice, or answer with more than
// the reply buffer holds.
// Input: byte 0 picks the table (and the model it runs as), bytes 1 and 2 the message type
// (byte 1 alone indexes the types the tables know when byte 2 is 0), bytes 3 to 5 the command
// type, subsystem and channel; the rest is the body.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/messages/MessageTypes.h"
#include "core/app/COkarn2App.h"
#include "core/app/SystemTypeTable.h"
#include "core/clock/ProgramClock.h"
#include "core/clock/TimeSync.h"
#include "core/settings/BathyBinningSettings.h"
#include "core/settings/GeneralSettings.h"
#include "core/settings/StorageIF.h"
#include "core/sonarif/SonarIF.h"
#include "core/topside/EmbeddedTopsideCommands.h"
#include "tests/core/topside/FakeMultipingAlgorithm.h"
#include "core/topside/SubBottomInterfaceCommands.h"
#include "core/topside/TopsideCommandDispatch.h"
#include "core/topside/TopsideState.h"
#include "platform/ClockSetter.h"
#include "tests/core/topside/FakeBathyState.h"

namespace {

using namespace qv;
using namespace qv::topside;

constexpr uint16_t kKnownTypes[] = {
    TimeSyncMessage, TimeOffsetMessage, KeepAliveMessage, SystemCodeMessage, SonarLinkStatusMessage,
    ChannelEnableMessage, DirectPathMessage, PingEnableMessage, PulsePowerMessage, PulseListMessage,
    PulseSelectMessage, PingRateMessage, RangeMessage, PulseModeMessage, PulseTableMessage,
    AlternatePulseSelectMessage, ArrayChoicesMessage, PulseCalibrationMessage, DataTypeMessage, NmeaTextMessage,
    OutputModeMessage, BathyProcessingEnableMessage, BinningMethodMessage, DistanceBinSizeMessage,
    AngleBinSizeMessage, SwathWidthMessage, SwathGateMessage, VehicleConnectMessage, SubsystemSummaryMessage,
    BathyProcessingStateMessage, BathyBinningSettingsMessage, DisplayTrackStateMessage, NavigationOverrideMessage,
    RecordControlMessage, RecordStatusMessage, RemoteRecordMessage, ExtendedStatusRequestMessage,
    RecordFolderMessage, RecordStavesMessage, TriggerMasterMessage, ExternalTriggerMessage, AdcWindowMessage};

// Commands of the facade go nowhere: its link is down. A message passed on is whole.
struct NoSonar final : SonarCommandSink {
    int postSonarCommand(uint16_t, uint8_t, uint8_t, uint8_t, std::span<const uint8_t>) override { return 0; }
    int forwardSonarMessage(const SonarMessage& m) override { return wholeMessage(m); }
    static int wholeMessage(const SonarMessage& m) { return m.header.marker == kMessageMarker ? 0 : -1; }
};

// This process must never set the computer's clock.
struct RefusingClockSetter final : platform::ClockSetter {
    bool setWallUnixMs(int64_t, std::string& error) override {
        error = "refused";
        return false;
    }
};

struct Display final : EmbeddedDisplayChannels {
    std::array<int32_t, 6> tvgs{};
    int32_t tvg(int channel) const override { return tvgs.at(static_cast<size_t>(channel)); }
    void setTvg(int channel, int32_t value) override { tvgs.at(static_cast<size_t>(channel)) = value; }
    void setTrackState(std::optional<float>, std::optional<float>) override {}
};

// Checks every answer as the link would write it.
struct CheckedAnswer final : TopsideAnswer {
    int answers = 0;
    void notice(uint16_t, uint8_t, int32_t code, uint8_t) override {
        if (++answers > 1 || code < 1 || code > 4) std::abort();
    }
    void reply(uint16_t, uint8_t, std::span<const uint8_t> body, uint8_t) override {
        if (++answers > 1 || body.size() > 3640) std::abort();
        volatile uint8_t sum = 0;
        for (uint8_t b : body) sum = static_cast<uint8_t>(sum + b);  // every byte readable
    }
    bool answered() const override { return answers > 0; }
};

// One program's worth of neighbours, made once.
struct Neighbours {
    explicit Neighbours(int systemType) {
        app.systemType = SystemType{systemType};
        app.applySystemTypeRow(systemTypeRow(SystemType{systemType}), "");
        general.changeCount = 1;
        storage.setStorageControl(StorageControl{});
        sonar.start();
        link.state = &state;
        link.sonar = &sonar.commandsAfterChanges();
        link.postToInputBus = NoSonar::wholeMessage;
    }
    COkarn2App app;
    ProgramClock clock;
    TimeSync timeSync{clock, [] { return 2; }};  // the topside is the time reference
    GeneralSettings general{app};
    BathyBinningSettings binning{app};
    StorageIF storage{app};
    NoSonar sink;
    SonarIF sonar{SonarIFDeps{sink, app, general, [] { return 0; }}};
    HeldMultipingAlgorithm multiping;
    qv::topside::test::FakeBathyState bathymetry;
    Display display;
    TopsideHandlerDeps deps{.app = app,
                            .sonar = sonar,
                            .storage = storage,
                            .general = general,
                            .binning = binning,
                            .timeSync = timeSync,
                            .clock = clock,
                            .multiping = multiping,
                            .bathymetry = bathymetry,
                            .sonarType = [] { return std::optional<uint32_t>(30); },
                            .display = &display};
    TopsideState state;
    TopsideLinkContext link;
};

struct Tables {
    Tables() { platform::setClockSetter(&setter); }
    RefusingClockSetter setter;
    Neighbours embeddedSide{69};
    Neighbours subBottomSide{4};
    Neighbours bathymetricSide{43};
    EmbeddedTopsideCommands embedded{embeddedSide.deps};
    SubBottomInterfaceCommands subBottom{subBottomSide.deps};
    TopsideCommandDispatch standard{bathymetricSide.deps};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Tables tables;
    if (size < 6) return 0;
    SonarMessageHeader h;
    initMessageHeader(&h);
    h.type = data[2] == 0 ? kKnownTypes[data[1] % std::size(kKnownTypes)] : static_cast<uint16_t>(data[1] | data[2] << 8);
    h.commandType = data[3] % 5;
    h.subsystem = data[4];
    h.channel = data[5];
    SonarMessagePtr request = makeMessage(h, std::span<const uint8_t>(data + 6, size - 6));
    if (!request) return 0;
    CheckedAnswer answer;
    switch (data[0] % 3) {
    case 0: tables.embedded.handle(*request, tables.embeddedSide.link, answer); break;
    case 1: tables.subBottom.handle(*request, tables.subBottomSide.link, answer); break;
    default: tables.standard.handle(*request, tables.bathymetricSide.link, answer); break;
    }
    return 0;
}
