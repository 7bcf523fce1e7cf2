// The document's feeding of the control-bar pages: which registered page's meters take the
// values of a shown trace, and which meters a trace carrying the clear mark zeroes, per
// system type.

#include <algorithm>
#include <initializer_list>
#include <span>

#include "core/app/SystemTypeTable.h"
#include "display/document/CSubBottomData.h"
#include "display/store/DisplayMessage.h"

namespace qv {

namespace {

using PF = PageFamily;

// Both ends are included, so between(5, 2, 5) is true.
bool between(int value, int low, int high) {
    return value >= low && value <= high;
}

// A kind outside the table reads as level 0 instead of indexing past signalLevel. The test has to
// be here because feeders are built for a trace before its kind has been matched to a meter.
int32_t levelOf(const LatestValues& latest, int kind) {
    return between(kind, 0, LatestValues::kDisplayKinds - 1)
               ? latest.signalLevel[static_cast<size_t>(kind)]
               : 0;
}

// The meters of one page fed by one trace.
struct Feeder {
    // Must not be null: the methods below call it unchecked, so whoever builds a Feeder tests the
    // page first.
    DisplayMeterPage* page;
    // Held by reference, so a Feeder must not outlive the record it was built from.
    const DisplayMessage& record;
    int32_t level;
    float pulseLength;

    void levelAt(int n) const { page->setSignalLevel(level, n); }
    void frequencies(int n) const {
        page->setFrequencyRange(record.startFrequency, record.endFrequency, n);
    }
    void pulses(int n) const { page->setPulseCount(record.header.pulseInfoLow, n); }
    void duration(int n) const { page->setPulseDuration(pulseLength, n); }
};

// The receive pages of the two-frequency types: the low (2, 3) and high (4, 5) pairs.
void feedReceive(const Feeder& f, int k) {
    // An even kind feeds its pair's shared frequency and pulse meters as well as its own level;
    // the odd kind that follows has only a level. Kind 4 sets level meter 2 and frequency and
    // pulse meters 4 / 2 - 1 = 1, while kind 5 sets level meter 3 alone.
    if (k == 2 || k == 4) {
        f.levelAt(k - 2);
        f.frequencies(k / 2 - 1);
        f.pulses(k / 2 - 1);
    } else if (k == 3 || k == 5) {
        f.levelAt(k - 2);
    }
}

// Pages with a level meter per side of their two frequencies.
void feedLevels2to5(const Feeder& f, int k) {
    if (between(k, 2, 5)) f.levelAt(k - 2);
}

// Pages with a level meter per side of their one frequency.
void feedLevels2to3(const Feeder& f, int k) {
    if (k == 2 || k == 3) f.levelAt(k - 2);
}

// One clearing rule: for the listed families, meters 0 up to each count less one are zeroed on the
// page in the slot.
struct ClearRow {
    // The list only points at its elements. They last here because the table is static; a row
    // assigned from a local braced list would be left pointing at dead elements.
    std::initializer_list<PageFamily> families;
    PageSlot slot;
    int levels;
    int frequencies;
    int pulses;
};

// A family may stand in one row only, since clearMeters stops at the first match. The counts must
// not exceed the meters the page has. For ReceiveC, 5, 3, 3 covers the four levels and two pairs
// that feedReceive reaches plus level 4, frequency 2 and pulse count 2, which kind 0 feeds.
const ClearRow kClearRows[] = {
    {{PF::Receive, PF::Transmit, PF::TransmitMardisC}, PageSlot::Receive, 4, 2, 2},
    {{PF::TransmitMardis, PF::Survey}, PageSlot::TransmitMardis, 4, 2, 0},
    {{PF::TransmitDashelMP}, PageSlot::TransmitDashelMP, 4, 2, 2},
    {{PF::ReceiveC}, PageSlot::ReceiveC, 5, 3, 3},
    {{PF::TransmitUlvain, PF::TransmitUlvainEmbedded, PF::TransmitUlvainRemote},
     PageSlot::TransmitUlvain,
     4,
     2,
     0},
    {{PF::Wendrik3}, PageSlot::TransmitWendrik3, 6, 3, 0},
    {{PF::Nemtor3}, PageSlot::TransmitNemtor3, 6, 3, 0},
    {{PF::GantorB}, PageSlot::TransmitGantorB, 6, 3, 0},
};

}  // namespace

// Takes a null page, so callers can pass the result of page() straight in. The level comes from
// latest_, not from the record, which is why feedPages calls takeLatestValues ahead of this.
void CSubBottomData::feedThreeFrequencies(DisplayMeterPage* page, const DisplayMessage& record) {
    if (!page) return;
    const int k = record.displayKind;
    const Feeder f{page, record, levelOf(latest_, k), pulseLength(record)};
    // Three pairs of kinds share three frequency and duration meters. Kind 6 sets level meter 4
    // and frequency and duration meters 6 / 2 - 1 = 2; kind 7 sets level meter 5 only. Kinds
    // outside 2 to 7 change nothing.
    if (k == 2 || k == 4 || k == 6) {
        f.levelAt(k - 2);
        f.frequencies(k / 2 - 1);
        f.duration(k / 2 - 1);
    } else if (k == 3 || k == 5 || k == 7) {
        f.levelAt(k - 2);
    }
}

// Kind 0 is the only one taken, and it goes to level meter 0. Families with a main page of their
// own call this too, so a missing sub-bottom page is simply passed over.
void CSubBottomData::feedSubBottomLevel(const DisplayMessage& record) {
    DisplayMeterPage* p = page(PageSlot::TransmitSB);
    if (p && record.displayKind == 0) p->setSignalLevel(latest_.signalLevel[0], 0);
}

// Apart from None and Wendrik3Vehicle, each family calls takeLatestValues whether or not its page
// is registered, so the document's values do not depend on which pages exist. The page's meters
// are then chosen by the display kind.
void CSubBottomData::feedPages(DisplayMessage& record) {
    const int k = record.displayKind;
    // Reads latest_ when it is called, not where it is defined, so a case must take the latest
    // values before asking for a feeder. An unregistered page gives nothing, and the case then
    // skips its meters.
    auto feeder = [&](PageSlot slot) -> std::optional<Feeder> {
        DisplayMeterPage* p = page(slot);
        if (!p) return std::nullopt;
        return Feeder{p, record, levelOf(latest_, k), pulseLength(record)};
    };

    switch (const PageFamily family = systemTypeTraits(systemType_).pageFamily) {
        case PF::Receive:
        case PF::Transmit:
        case PF::TransmitMardisC:
            takeLatestValues(record);
            if (auto f = feeder(PageSlot::Receive)) feedReceive(*f, k);
            if (family == PF::TransmitMardisC) {
                // The TransmitMardis page has precedence; the TransmitMardisC page is fed only
                // when the first is not registered, so the two are not both fed by one trace.
                if (auto f = feeder(PageSlot::TransmitMardis))
                    feedLevels2to5(*f, k);
                else if (auto c = feeder(PageSlot::TransmitMardisC))
                    feedLevels2to5(*c, k);
            }
            break;
        case PF::TransmitMP:
            takeLatestValues(record);
            if (auto f = feeder(PageSlot::TransmitMP)) {
                if (k == 2) {
                    f->levelAt(0);
                    f->pulses(0);
                } else if (k == 3) {
                    f->levelAt(1);
                }
            }
            break;
        case PF::TransmitSAS:
        case PF::TransmitVYR:
        case PF::TransmitMardisDF: {
            takeLatestValues(record);
            // The last branch stands for TransmitMardisDF without testing for it. A family added
            // to the case labels above needs its own test here, or it would feed that page.
            const PageSlot slot = family == PF::TransmitSAS   ? PageSlot::TransmitSAS
                                  : family == PF::TransmitVYR ? PageSlot::TransmitVYR
                                                              : PageSlot::TransmitMardisDF;
            if (auto f = feeder(slot)) feedLevels2to3(*f, k);
            break;
        }
        case PF::TransmitMardis:
        case PF::Survey:
            takeLatestValues(record);
            if (auto f = feeder(PageSlot::TransmitMardis)) {
                feedLevels2to5(*f, k);
                // Kinds 2 and 4 carry the frequencies of meters 0 and 1; their odd partners add a
                // level only.
                if (k == 2 || k == 4) f->frequencies(k / 2 - 1);
            }
            break;
        case PF::TransmitDashelMP:
            takeLatestValues(record);
            if (auto f = feeder(PageSlot::TransmitDashelMP)) {
                feedLevels2to5(*f, k);
                if (k == 2 || k == 4) {
                    f->frequencies(k / 2 - 1);
                    f->pulses(k / 2 - 1);
                }
            }
            break;
        case PF::TransmitTesmir:
            takeLatestValues(record);
            if (auto f = feeder(PageSlot::TransmitTesmir)) {
                if (k == 2) {
                    f->levelAt(0);
                    f->frequencies(0);
                    f->pulses(0);
                    f->duration(0);
                } else if (k == 3) {
                    f->levelAt(1);
                }
            }
            break;
        case PF::ReceiveC:
            takeLatestValues(record);
            if (auto f = feeder(PageSlot::ReceiveC)) {
                // Kind 0 fills the third set, placed after those of kinds 2 to 5: level meter 4
                // follows 0 to 3, and frequency and pulse meters 2 follow 0 and 1.
                if (k == 0) {
                    f->levelAt(4);
                    f->frequencies(2);
                    f->pulses(2);
                } else {
                    feedReceive(*f, k);
                }
            }
            break;
        case PF::TransmitUlvain:
        case PF::TransmitUlvainRemote:
            takeLatestValues(record);
            if (auto f = feeder(PageSlot::TransmitUlvain)) {
                if (k == 2 || k == 4) {
                    f->levelAt(k - 2);
                    f->frequencies(k / 2 - 1);
                    f->duration(k / 2 - 1);
                } else if (k == 3 || k == 5) {
                    f->levelAt(k - 2);
                }
            }
            break;
        case PF::TransmitSB:
            takeLatestValues(record);
            takeSingleSubBottomValues(record);
            feedSubBottomLevel(record);
            break;
        case PF::TransmitSBPP:
            takeLatestValues(record);
            takeSubBottomValues(record, k);
            // Here the kind is the meter number itself, without the offset of 2 used for the
            // side-scan kinds.
            if (auto f = feeder(PageSlot::TransmitSBPP); f && (k == 0 || k == 1)) f->levelAt(k);
            break;
        case PF::TransmitUlvainEmbedded:
            takeLatestValues(record);
            // The two calls cannot both act on one trace: the first takes kinds 2 to 7, the second
            // kind 0.
            feedThreeFrequencies(page(PageSlot::TransmitWendrik3), record);
            feedSubBottomLevel(record);
            break;
        case PF::Wendrik3:
            takeLatestValues(record);
            feedThreeFrequencies(page(PageSlot::TransmitWendrik3), record);
            break;
        case PF::GantorB:
            takeLatestValues(record);
            feedThreeFrequencies(page(PageSlot::TransmitGantorB), record);
            feedSubBottomLevel(record);
            break;
        case PF::Nemtor3SubBottom:
        case PF::Nemtor3:
            if (family == PF::Nemtor3SubBottom) feedSubBottomLevel(record);
            takeLatestValues(record);
            // Both kinds of a pair write the frequency meter here, because the division drops the
            // remainder: 6 and 7 both give 2. The range test keeps kinds 0 and 1 from producing
            // negative meter numbers.
            if (auto f = feeder(PageSlot::TransmitNemtor3); f && between(k, 2, 7)) {
                f->levelAt(k - 2);
                f->frequencies(k / 2 - 1);
            }
            break;
        case PF::None:
        case PF::Wendrik3Vehicle:
            break;
    }
}

// Only a record with side 0 clears anything, and a family without a row in the table keeps its
// meters as they are.
void CSubBottomData::clearMeters(const DisplayMessage& record) {
    if (record.side != 0) return;
    const PageFamily family = systemTypeTraits(systemType_).pageFamily;
    for (const ClearRow& row : kClearRows) {
        if (std::find(row.families.begin(), row.families.end(), family) == row.families.end())
            continue;
        DisplayMeterPage* p = page(row.slot);
        // Returning is enough, since no other row lists this family.
        if (!p) return;
        for (int i = 0; i < row.levels; ++i) p->setSignalLevel(0, i);
        for (int i = 0; i < row.frequencies; ++i) p->setFrequencyRange(0, 0, i);
        for (int i = 0; i < row.pulses; ++i) p->setPulseCount(0, i);
        return;
    }
}

}  // namespace qv
