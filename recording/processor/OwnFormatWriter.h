#pragma once
// The writer of the own message-stream kinds (".okd", "_Stave.okd", "_Processed.okd",
// "_Binned.okd"): each message is one record, its 16-byte header and exactly the body the
// header states, with no file header, padding, index or trailer. The records the recorder makes
// itself (system information, navigation offsets, array records) come from the file-set writer.

#include "core/settings/StorageKinds.h"
#include "recording/processor/RecordWriter.h"

namespace qv {

class OwnFormatWriter final : public RecordWriter {
public:
    bool writesKind(int kind) const override { return isOwnFormatKind(kind); }
    void encode(const RoutedRecord& routed, const StorageControl& control, EncodedRecords& out) override;
};

}  // namespace qv
