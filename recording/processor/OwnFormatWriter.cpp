/*
 * Turns a routed message into one record by handing on its header bytes and its body unchanged.
 */
#include "recording/processor/OwnFormatWriter.h"

namespace qv {

void OwnFormatWriter::encode(const RoutedRecord& routed, const StorageControl& /*control*/, EncodedRecords& out) {
    const auto* head = reinterpret_cast<const uint8_t*>(&routed.header);
    out.add(std::span<const uint8_t>(head, kMessageHeaderSize), routed.body, routed.mayRoll);
}

}  // namespace qv
