#pragma once
// The survey notes waiting for the XTF files: one slot per output kind, each empty or holding
// one notes record, shared between the kinds it was given to. A note goes into the slots of
// the XTF kinds (3 to 7) and waits there for the next ping record of each; a newer note
// replaces one not yet written, and a note that could not be made empties the slots.
//
// Guarded by a mutex of its own, held only to exchange references: the receiver's thread
// takes it alone, the writers inside the recorder's lock.

#include <array>
#include <memory>
#include <mutex>
#include <utility>

#include "core/settings/StorageKinds.h"
#include "recording/xtf/XTFFormat.h"

namespace qv {

class XtfNoteSlots {
public:
    // Puts the record (or none) into the slots of every XTF kind.
    void put(const std::shared_ptr<const XtfNotesRecord>& record) {
        std::array<std::shared_ptr<const XtfNotesRecord>, kOutputKindCount> replaced;
        std::lock_guard lock(mutex_);
        for (int kind = KindXtf; kind <= KindXtfVeryHigh; ++kind) {
            replaced[kind] = std::exchange(slots_[kind], record);
        }
    }
    // Takes the kind's note out of its slot; none for an empty slot or another number.
    std::shared_ptr<const XtfNotesRecord> take(int kind) {
        if (!isValidKind(kind)) return nullptr;
        std::lock_guard lock(mutex_);
        return std::exchange(slots_[kind], nullptr);
    }

private:
    std::mutex mutex_;
    std::array<std::shared_ptr<const XtfNotesRecord>, kOutputKindCount> slots_;
};

}  // namespace qv
