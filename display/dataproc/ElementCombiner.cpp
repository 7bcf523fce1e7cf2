/*
 * Sums pairs of complex element traces into magnitude traces whose 16-bit samples share one
 * power-of-two scale. capture() files a copy of each element by its channel, and the fourth
 * distinct one makes combineInto() join slots 0 and 2, then 1 and 3. slots_ and count_ carry the
 * set between calls, while magnitudes_ is only scratch space. combine() runs the same arithmetic
 * with a buffer of its own and touches no set.
 */
#include "display/dataproc/ElementCombiner.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "platform/MessageBoxService.h"

namespace qv {

namespace {

constexpr uint16_t kComplexFormat = 1;
constexpr uint32_t kComplexBytes = 4;

// Complex samples the element really holds: the header's count, bounded by the body.
uint32_t elementSamples(const SonarMessage& m, const SonarDataHeader& h) {
    // The body must hold a full data header, which combineInto() checks first; otherwise this
    // unsigned subtraction would wrap. With 10 bytes after the header, at most 2 samples count.
    const uint32_t bytes = m.bodySize() - kSonarDataHeaderSize;
    return std::min(h.fullSampleCount(), bytes / kComplexBytes);
}

// Factor that undoes a weighting exponent: 3 gives 2^-3 = 0.125, -2 gives 4.
double weight(int16_t exponent) {
    const int n = std::clamp<int>(exponent, -ElementCombiner::kMaxExponent, ElementCombiner::kMaxExponent);
    return std::ldexp(1.0, -n);
}

}  // namespace

void ElementCombiner::clear() {
    for (SonarMessagePtr& s : slots_) s.reset();
    count_ = 0;
}

std::vector<SonarMessagePtr> ElementCombiner::capture(const SonarMessage& element, uint8_t subsystem) {
    std::vector<SonarMessagePtr> out;
    const int slot = static_cast<int>(element.header.channel) - kFirstElementChannel;
    if (slot < 0 || slot >= kElements) return out;
    // The repeating element itself is then kept as the first of the new set.
    if (slots_[static_cast<size_t>(slot)]) clear();  // a channel repeated: the set is incomplete
    SonarMessagePtr copy = copyMessage(element);
    if (!copy) {
        platform::MessageBoxService::instance().fatalExit("Out of Memory", "Memory Allocation Error", -707);
        return out;
    }
    slots_[static_cast<size_t>(slot)] = std::move(copy);
    // count_ equals the number of filled slots, because a filled slot is cleared before reuse. At
    // four, every slot can be dereferenced below.
    if (++count_ < kElements) return out;
    for (int side = 0; side < 2; ++side) {
        if (SonarMessagePtr m = combineInto(*slots_[static_cast<size_t>(side)],
                                            *slots_[static_cast<size_t>(side + 2)], subsystem, magnitudes_))
            out.push_back(std::move(m));
    }
    clear();
    return out;
}

SonarMessagePtr ElementCombiner::combine(const SonarMessage& a, const SonarMessage& b, uint8_t subsystem) {
    std::vector<double> magnitudes;
    return combineInto(a, b, subsystem, magnitudes);
}

SonarMessagePtr ElementCombiner::combineInto(const SonarMessage& a, const SonarMessage& b, uint8_t subsystem,
                                             std::vector<double>& v) {
    const SonarDataHeader* ha = sonarDataHeader(a);
    const SonarDataHeader* hb = sonarDataHeader(b);
    if (!ha || !hb || ha->sampleFormat() != kComplexFormat || hb->sampleFormat() != kComplexFormat) return nullptr;
    const uint32_t count = std::min(elementSamples(a, *ha), elementSamples(b, *hb));

    SonarMessagePtr m = allocateMessage(kSonarDataHeaderSize + 2 * count);
    if (!m) return nullptr;
    m->header.version = kMessageVersion;
    m->header.session = a.header.session;
    m->header.type = SonarDataMessage;
    m->header.commandType = CommandReply;
    m->header.subsystem = subsystem;
    m->header.channel = a.header.channel & 1u;
    m->header.sequence = a.header.sequence;
    SonarDataHeader h = *ha;
    h.dataFormat = 0;
    h.traceChannel = 0;
    h.maxSampleValue = std::max(ha->maxSampleValue, hb->maxSampleValue);
    h.setFullSampleCount(count);

    const double fa = weight(ha->weightingFactor), fb = weight(hb->weightingFactor);
    const uint8_t* sa = a.body().data() + kSonarDataHeaderSize;
    const uint8_t* sb = b.body().data() + kSonarDataHeaderSize;
    v.resize(count);
    double vmax = 0;
    for (uint32_t i = 0; i < count; ++i) {
        int16_t ia[2], ib[2];
        std::memcpy(ia, sa + i * kComplexBytes, kComplexBytes);
        std::memcpy(ib, sb + i * kComplexBytes, kComplexBytes);
        // Both elements are brought to one scale before they are added. Real and imaginary parts
        // add separately, so phase counts: equal samples of opposite phase cancel.
        const double re = ia[0] * fa + ib[0] * fb;
        const double im = ia[1] * fa + ib[1] * fb;
        v[i] = std::sqrt(re * re + im * im);
        vmax = std::max(vmax, v[i]);
    }
    // The largest magnitude fills the 16-bit range: 2^e x vmax <= 32760.
    int e = 0;
    // A silent or empty trace keeps exponent 0, which avoids dividing by zero.
    if (vmax > 0) {
        // A vmax of 1000 gives floor(log2(32.76)) = 5 and a peak of 32000; 100000 gives -2 and a
        // peak of 25000.
        const double ideal = std::floor(std::log10(32760.0 / vmax) / std::log10(2.0));
        e = static_cast<int>(std::clamp(ideal, -1000.0, 1000.0));
    }
    // The exponent follows the convention of the inputs: the true magnitude is the sample times
    // 2^-e.
    h.weightingFactor = static_cast<int16_t>(std::clamp(e, -32768, 32767));
    h.writeTo(m->body());
    uint8_t* out = m->body().data() + kSonarDataHeaderSize;
    for (uint32_t i = 0; i < count; ++i) {
        const int16_t s = static_cast<int16_t>(std::min(std::ldexp(v[i], e), 32767.0));
        std::memcpy(out + 2 * i, &s, 2);
    }
    return m;
}

}  // namespace qv
