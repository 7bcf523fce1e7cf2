// The document's feeding of the control-bar pages: which registered page's meters take the
// values of a shown trace, and which meters a trace carrying the clear mark zeroes, per
// system type.

#include <algorithm>
#include <initializer_list>
#include <span>

#include "display/document/CSubBottomData.h"
#include "display/store/DisplayMessage.h"

namespace qv {

namespace {

bool in(std::initializer_list<int> types, int systemType) {
    return std::find(types.begin(), types.end(), systemType) != types.end();
}

bool between(int value, int low, int high) {
    return value >= low && value <= high;
}

int32_t levelOf(const LatestValues& latest, int kind) {
    return between(kind, 0, LatestValues::kDisplayKinds - 1)
               ? latest.signalLevel[static_cast<size_t>(kind)]
               : 0;
}

// The meters of one page fed by one trace.
struct Feeder {
    DisplayMeterPage* page;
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

struct ClearRow {
    std::initializer_list<int> types;
    PageSlot slot;
    int levels;
    int frequencies;
    int pulses;
};

const ClearRow kClearRows[] = {
    {{0, 4, 13, 14, 15, 67}, PageSlot::Receive, 4, 2, 2},
    {{20, 28, 32, 37, 38, 39, 40, 62}, PageSlot::TransmitMardis, 4, 2, 0},
    {{22, 26, 47}, PageSlot::TransmitDashelMP, 4, 2, 2},
    {{29}, PageSlot::ReceiveC, 5, 3, 3},
    {{41, 42, 43, 44, 45, 46, 50, 51, 52, 53}, PageSlot::TransmitUlvain, 4, 2, 0},
    {{57, 58, 59}, PageSlot::TransmitWendrik3, 6, 3, 0},
    {{66}, PageSlot::TransmitNemtor3, 6, 3, 0},
    {{69, 70, 71, 72, 73, 74}, PageSlot::TransmitGantorB, 6, 3, 0},
};

}  // namespace

void CSubBottomData::feedThreeFrequencies(DisplayMeterPage* page, const DisplayMessage& record) {
    if (!page) return;
    const int k = record.displayKind;
    const Feeder f{page, record, levelOf(latest_, k), pulseLength(record)};
    if (k == 2 || k == 4 || k == 6) {
        f.levelAt(k - 2);
        f.frequencies(k / 2 - 1);
        f.duration(k / 2 - 1);
    } else if (k == 3 || k == 5 || k == 7) {
        f.levelAt(k - 2);
    }
}

void CSubBottomData::feedSubBottomLevel(const DisplayMessage& record) {
    DisplayMeterPage* p = page(PageSlot::TransmitSB);
    if (p && record.displayKind == 0) p->setSignalLevel(latest_.signalLevel[0], 0);
}

void CSubBottomData::feedPages(DisplayMessage& record) {
    const int k = record.displayKind;
    const int t = systemType_;
    auto feeder = [&](PageSlot slot) -> std::optional<Feeder> {
        DisplayMeterPage* p = page(slot);
        if (!p) return std::nullopt;
        return Feeder{p, record, levelOf(latest_, k), pulseLength(record)};
    };

    if (in({0, 4, 14, 15, 13, 67}, t)) {
        takeLatestValues(record);
        if (auto f = feeder(PageSlot::Receive)) feedReceive(*f, k);
        if (t == 13 || t == 67) {
            if (auto f = feeder(PageSlot::TransmitMardis))
                feedLevels2to5(*f, k);
            else if (auto c = feeder(PageSlot::TransmitMardisC))
                feedLevels2to5(*c, k);
        }
    } else if (t == 1) {
        takeLatestValues(record);
        if (auto f = feeder(PageSlot::TransmitMP)) {
            if (k == 2) {
                f->levelAt(0);
                f->pulses(0);
            } else if (k == 3) {
                f->levelAt(1);
            }
        }
    } else if (t == 12 || t == 18 || t == 30) {
        takeLatestValues(record);
        const PageSlot slot = t == 12   ? PageSlot::TransmitSAS
                              : t == 18 ? PageSlot::TransmitVYR
                                        : PageSlot::TransmitMardisDF;
        if (auto f = feeder(slot)) feedLevels2to3(*f, k);
    } else if (in({20, 28, 32, 37, 38, 39, 40, 62}, t)) {
        takeLatestValues(record);
        if (auto f = feeder(PageSlot::TransmitMardis)) {
            feedLevels2to5(*f, k);
            if (k == 2 || k == 4) f->frequencies(k / 2 - 1);
        }
    } else if (in({22, 26, 47}, t)) {
        takeLatestValues(record);
        if (auto f = feeder(PageSlot::TransmitDashelMP)) {
            feedLevels2to5(*f, k);
            if (k == 2 || k == 4) {
                f->frequencies(k / 2 - 1);
                f->pulses(k / 2 - 1);
            }
        }
    } else if (t == 27 || t == 33) {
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
    } else if (t == 29) {
        takeLatestValues(record);
        if (auto f = feeder(PageSlot::ReceiveC)) {
            if (k == 0) {
                f->levelAt(4);
                f->frequencies(2);
                f->pulses(2);
            } else {
                feedReceive(*f, k);
            }
        }
    } else if (in({41, 42, 43, 44, 45, 46, 52, 53}, t)) {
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
    } else if (in({5, 64, 65}, t)) {
        takeLatestValues(record);
        takeSingleSubBottomValues(record);
        feedSubBottomLevel(record);
    } else if (in({48, 49, 68}, t)) {
        takeLatestValues(record);
        takeSubBottomValues(record, k);
        if (auto f = feeder(PageSlot::TransmitSBPP); f && (k == 0 || k == 1)) f->levelAt(k);
    } else if (t == 50 || t == 51) {
        takeLatestValues(record);
        feedThreeFrequencies(page(PageSlot::TransmitWendrik3), record);
        feedSubBottomLevel(record);
    } else if (in({57, 58, 59}, t)) {
        takeLatestValues(record);
        feedThreeFrequencies(page(PageSlot::TransmitWendrik3), record);
    } else if (between(t, 69, 74)) {
        takeLatestValues(record);
        feedThreeFrequencies(page(PageSlot::TransmitGantorB), record);
        feedSubBottomLevel(record);
    } else if (t == 75 || t == 66) {
        if (t == 75) feedSubBottomLevel(record);
        takeLatestValues(record);
        if (auto f = feeder(PageSlot::TransmitNemtor3); f && between(k, 2, 7)) {
            f->levelAt(k - 2);
            f->frequencies(k / 2 - 1);
        }
    }
}

void CSubBottomData::clearMeters(const DisplayMessage& record) {
    if (record.side != 0) return;
    for (const ClearRow& row : kClearRows) {
        if (!in(row.types, systemType_)) continue;
        DisplayMeterPage* p = page(row.slot);
        if (!p) return;
        for (int i = 0; i < row.levels; ++i) p->setSignalLevel(0, i);
        for (int i = 0; i < row.frequencies; ++i) p->setFrequencyRange(0, 0, i);
        for (int i = 0; i < row.pulses; ++i) p->setPulseCount(0, i);
        return;
    }
}

}  // namespace qv
