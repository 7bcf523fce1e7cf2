#pragma once
// The XTF writer of the recorder: the format writer of the kinds ".xtf", "A.xtf", "L.xtf",
// "H.xtf" and "V.xtf". It is fed on the recorder's own thread through the route of what the
// display processing marked on the bus (XtfRoute): a routed record with a side-scan pair (the
// port side's body and the starboard side's as its paired body) or a sub-bottom trace.
//
// Per record it writes the kind's pending survey note (a notes record) and then one ping
// record: the ping header, for each channel its channel header and samples, and zero padding
// up to a multiple of 64 bytes. A new file begins with its file header, built from the first
// ping it takes. With "XTFSizeChange" set, a change of the sample count of a file's channel
// group starts a new file set.
//
//   side-scan (by the model's writer)      kind                  header variant   count slot
//   bands: subsystem 20, 21, 22            "L.xtf" "H.xtf" "V.xtf"  3, 4, 5         4, 5, 6
//   combined: subsystems 20, 21, 22        ".xtf"                 1                4, 5, 6
//   single: subsystem 20                   ".xtf"                 8                4
//   sub-bottom: channel 0, other channels  ".xtf", "A.xtf"         6                0, 1
//
// The recorder calls it from its own thread, under the file-set writer's lock, one call at a
// time; the note slots and the
// survey record have their own small mutexes, which the survey receiver's thread takes too.
// The survey receiver's callbacks hold the slots themselves (listenTo), so a callback running
// on the receiver's thread never reaches a writer that is already gone.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/messages/LatestSlot.h"
#include "core/app/SonarTraits.h"
#include "recording/processor/RecordWriter.h"
#include "recording/xtf/XTFFormat.h"
#include "recording/xtf/XtfNeighbours.h"
#include "recording/xtf/XtfNoteSlots.h"

namespace qv {

class TarvikMessageReceiver;

// The XTF kind a side-scan pair of the subsystem goes to under the model's writer; -1 none.
int xtfSideScanKind(XtfSideScanWriter writer, uint8_t subsystem);
// The XTF kind of a sub-bottom trace of the channel.
int xtfSubBottomKind(uint8_t channel);

class XtfWriter final : public RecordWriter {
public:
    // The neighbours must outlive the writer.
    explicit XtfWriter(const XtfNeighbours& neighbours) : neighbours_(neighbours) { memory_.fill(kUnknown); }

    bool writesKind(int kind) const override { return kind >= KindXtf && kind <= KindXtfVeryHigh; }
    void encode(const RoutedRecord& routed, const StorageControl& control, EncodedRecords& out) override;
    std::span<const uint8_t> fileHeader(int kind, std::string_view path, const StorageControl& control) override;
    void recordingIdle() override { memory_.fill(kUnknown); }

    // The survey receiver's hand-overs (any thread).
    XtfNoteSlots& notes() { return survey_->notes; }
    LatestSlot<TarvikKQSSS>& surveyRecord() { return survey_->latest; }
    // Registers the two hand-overs with the survey sentence receiver: every note becomes a
    // notes record in the slots of the XTF kinds (none when its time does not convert, which
    // empties them), every status record the latest survey record. Once per receiver.
    void listenTo(TarvikMessageReceiver& receiver);

private:
    static constexpr int64_t kUnknown = -1;

    void encodeSideScan(const RoutedRecord& routed, const StorageControl& control, EncodedRecords& out);
    void encodeSubBottom(const RoutedRecord& routed, const StorageControl& control, EncodedRecords& out);
    // The header decision for a record: the remembered count of the slot, a new
    // file set on a changed count, and what the file header is built from.
    void decideHeader(const SonarDataHeader& ping, int variant, int slot, uint32_t count,
                      const StorageControl& control, EncodedRecords& out);
    void addNote(int kind, EncodedRecords& out);
    // Room for a record of `size` bytes (not cleared).
    std::span<uint8_t> recordBuffer(size_t size);
    // Where the `count` samples of the channel whose header begins at channelAt go, in a
    // record that keeps `room` samples for each channel; zeroes the room they leave and, for
    // the record's last channel, the padding behind it up to the record's end.
    static std::span<uint8_t> samplesAt(std::span<uint8_t> record, size_t channelAt, uint32_t count, uint32_t room,
                                        bool last);

    // What the survey receiver hands over, shared with its callbacks.
    struct SurveyInputs {
        XtfNoteSlots notes;
        LatestSlot<TarvikKQSSS> latest;
    };

    const XtfNeighbours& neighbours_;
    std::shared_ptr<SurveyInputs> survey_ = std::make_shared<SurveyInputs>();

    // The recorder's lock guards these.
    std::array<XTFFormat, 4> headers_;
    std::array<int64_t, 7> memory_{};
    SonarDataHeader headerPing_{};
    int headerVariant_ = 0;
    std::vector<uint8_t> record_;
    std::shared_ptr<const XtfNotesRecord> note_;
};

}  // namespace qv
