// The settings section "Bathymetric": loading, with the range and default of every key, and
// saving.

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "bathymetry/state/BathyProcessingState.h"
#include "common/engineparams/ParameterBounds.h"
#include "common/settings/ProfileSection.h"
#include "core/app/COkarn2App.h"

namespace qv {

namespace {

constexpr int32_t kAnySource = 256;

// Reads keys; an absent key gives its default and is not written back (saving writes them).
// Every number is held to its row of the table of numeric keys, where the section's ranges and
// rules are. A reader on the profile notes every answer it gave; its replay() gives the same
// answers from those notes, without the profile, for the step under the state's lock.
class Reader {
public:
    explicit Reader(const settings::Profile& profile) : section_(std::in_place, profile, BathyProcessingState::kSection) {}
    Reader replay() const {
        Reader r;
        r.notes_ = notes_;
        return r;
    }
    // Text that is no number gives the fallback, as an absent key does.
    int32_t integer(std::string_view key, int32_t fallback) {
        return noted<int32_t>('i', key, [&] { return section_->readIntOrStore(key, fallback, false); });
    }
    float real(std::string_view key, float fallback) {
        return noted<float>('f', key, [&] { return section_->readFloatOrStore(key, fallback, false); });
    }
    bool present(std::string_view key) {
        return noted<bool>('p', key, [&] { return section_->holds(key); });
    }
    std::string string(std::string_view key, std::string_view fallback) {
        return noted<std::string>('s', key, [&] { return std::string(section_->readString(key, fallback)); });
    }

private:
    using Note = std::variant<int32_t, float, bool, std::string>;
    Reader() = default;
    template <class T, class Read>
    T noted(char kind, std::string_view key, Read read) {
        std::string id = kind + std::string(key);
        if (!section_) {
            const auto it = notes_.find(id);
            return it == notes_.end() ? T{} : std::get<T>(it->second);
        }
        T value = read();
        notes_.insert_or_assign(std::move(id), value);
        return value;
    }

    std::optional<settings::ProfileSection> section_;
    std::map<std::string, Note, std::less<>> notes_;
};

// What the section sets: the state's own fields (under its lock), or scratch copies while
// the section's text is read. The keys asked do not depend on what is read into.
struct SectionTarget {
    BathyParameters& p;
    uint8_t& localProcessor;
    std::string& arrayFolder;
    float& intensityFilterFactor;
};

void readSection(Reader& r, const SonarTraits& traits, const SectionTarget& t) {
    BathyParameters& p = t.p;
    ProcessingParameterBlock& b = p.block;

    t.localProcessor = traits.remoteTopside ? 0 : (r.integer("localProcessor", 1) == 1 ? 1 : 0);
    const FrequencyBand band = bandOfSetting(r.integer("Frequency", 540));
    p.frequencyBand = band.band;
    b.tvgPer100m = band.tvgValue;
    p.manualTvg = band.tvgValue;
    b.Processing = static_cast<uint16_t>(r.integer("Processing", traits.fasterBathyProcessingByDefault ? 2 : 1));
    p.processingCopy = b.Processing;
    b.ProcessingFlags = static_cast<uint16_t>(r.integer("ProcessingFlags", 40) & ~ProcessingParameterBlock::kFlagManualAltitude);
    b.PortInstallAngle = r.real("PortInstallAngle", 30.0f);
    b.StbdInstallAngle = r.real("StbdInstallAngle", 30.0f);
    // Out of range always gives 0.5 m, also where the default is 5 m.
    b.MinProcessingRange = r.real("MinProcessingRange", traits.farBathyBlankingByDefault ? 5.0f : 0.5f);
    b.MaxAltitude = r.real("MaxAltitude", 50.0f);
    b.MinAltitude = r.real("MinAltitude", -5.0f);
    b.PortElementSpacing = r.real("PortElementSpacing", 0.00315f);
    b.StbdElementSpacing = r.real("StbdElementSpacing", 0.00315f);
    const int32_t elements = traits.eightElementBathyArrays ? 8 : 10;
    b.PortArrayElements = static_cast<uint8_t>(r.integer("PortArrayElements", elements));
    b.StbdArrayElements = static_cast<uint8_t>(r.integer("StbdArrayElements", elements));
    p.arrayInfoFromFiles = 0;
    t.arrayFolder = r.string("ArrayDir", ".");
    b.PortMountingDirection = static_cast<uint8_t>(r.integer("PortMountingDirection", 0));
    b.StbdMountingDirection = static_cast<uint8_t>(r.integer("StbdMountingDirection", 0));
    const float offset = defaultHorizontalOffset(traits);
    b.PortHorizontalOffset = r.real("PortHorizontalOffset", offset);
    b.StbdHorizontalOffset = r.real("StbdHorizontalOffset", offset);
    b.ShadowFilterSensitivity = r.real("ShadowFilterSensitivity", 0.25f);
    // Absent or negative: the factor in force stays.
    const float intensity = r.real("IntensityFilterFactor", -1.0f);
    if (intensity >= 0.0f) t.intensityFilterFactor = intensity;
    b.AutoAmplitudeSensitivity = r.real("AutoAmplitudeSensitivity", 1.4f);
    b.SNRImprovementLevels = r.integer("SNRImprovementLevels", 3);
    b.MaxCrossTrackAverage = r.real("MaxCrossTrackAverage", 0.1f);
    b.AmplitudeThreshold = r.integer("AmplitudeThreshold", 10) * kAmplitudeCountsPerStep;
    b.MinQualityFactor = r.real("MinQualityFactor", 0.75f);
    b.MaxOutputAngle = r.real("MaxOutputAngle", 100.0f);
    b.DecimationFactor = r.integer("DecimationFactor", 1);
    // Saved as "SpikeFilterZDelta"; files written before that name only have the old key.
    const char* spikeKey = r.present("SpikeFilterZDelta") ? "SpikeFilterZDelta" : "spikeFilterMinZDelta";
    b.SpikeFilterZDelta = r.real(spikeKey, 2.0f);
    b.UncertaintyScaler = r.real("UncertaintyScaler", 0.25f);
    b.AveragingStartAngle = r.real("AveragingStartAngle", 20.0f);
    b.CovarianceMinRegionSize = r.real("CovarianceMinRegionSize", 0.0f);
    b.SmoothedDataShadingFactor = r.real("SmoothedDataShadingFactor", 0.7f);
    p.MaxSwath = r.real("MaxSwath", 150.0f);
    b.BoxcarFilterLength = r.real("BoxcarFilterLength", 0.2f);
    b.AltitudeDataSource = 3;
    p.manualTvgLimit = 60;
    b.tvgLimit = 60;
    b.SNRThreshold = static_cast<uint8_t>(r.integer("SNRThreshold", 12));
    p.OutputFilters = static_cast<uint8_t>(r.integer("OutputFilters", 31));
    p.tvgSource = BathyParameters::kTvgByBand;
    // A source outside 0..256 is the default, any source: a number no operator chose (-1)
    // would otherwise have become COM1.
    for (const AuxKey& k : kAuxKeys) p.aux[k.entry] = r.integer(k.key, k.isSwitch ? 1 : kAnySource);
    for (int e = AuxComprehensive + 1; e < kAuxEntryCount; ++e) p.aux.entries[static_cast<size_t>(e)] = 0;
}

}  // namespace

void BathyProcessingState::loadSettings() {
    // The section's text is read first, with nothing locked; the record then takes it as one
    // operation, from the reader's notes.
    Reader reader(app_.profile());
    {
        BathyParameters p;
        uint8_t local = 0;
        std::string folder;
        float intensity = 0.0f;
        readSection(reader, app_.traits(), SectionTarget{p, local, folder, intensity});
    }
    Reader notes = reader.replay();
    {
        std::lock_guard lock(mutex_);
        const AuxSensorSelection before = parameters_.aux;
        readSection(notes, app_.traits(),
                    SectionTarget{parameters_, localProcessor_, arrayInfoFolder_, intensityFilterFactor_});
        applyIntensityFilterLocked();
        applySwathLocked();
        flags_ |= kLoaded;
        bumpParameters();
        // The sensor selection goes to the engine in a message of its own, sent when its count
        // moves: a loaded selection that differs must move it, or the engine keeps the old
        // sources while the dialog and the state record show the new.
        if (parameters_.aux != before) ++auxChangeCount_;
    }
    publishOutside();
}

void BathyProcessingState::saveSettings() {
    uint8_t localProcessor = 0;
    std::string arrayFolder;
    BathyParameters p;
    {
        std::lock_guard lock(mutex_);
        // Before a load the record holds no settings worth keeping.
        if (!(flags_ & kLoaded)) return;
        localProcessor = localProcessor_;
        arrayFolder = arrayInfoFolder_;
        p = parameters_;
    }
    // Written with nothing locked.
    settings::ProfileSection s(app_.profile(), kSection);
    const ProcessingParameterBlock& b = p.block;
    s.writeInt("localProcessor", localProcessor);
    s.writeInt("ProcessingFlags", b.ProcessingFlags);
    s.writeInt("Frequency", p.frequencyBand);
    s.writeFloat("MaxSwath", p.MaxSwath);
    s.writeFloat("MinProcessingRange", b.MinProcessingRange);
    s.writeFloat("MaxAltitude", b.MaxAltitude);
    s.writeFloat("MinAltitude", b.MinAltitude);
    s.writeString("ArrayDir", arrayFolder);
    s.writeInt("SNRImprovementLevels", b.SNRImprovementLevels);
    s.writeFloat("MaxCrossTrackAverage", b.MaxCrossTrackAverage);
    s.writeFloat("ShadowFilterSensitivity", b.ShadowFilterSensitivity);
    s.writeFloat("AutoAmplitudeSensitivity", b.AutoAmplitudeSensitivity);
    s.writeInt("AmplitudeThreshold", b.AmplitudeThreshold / kAmplitudeCountsPerStep);
    s.writeInt("SNRThreshold", b.SNRThreshold);
    s.writeFloat("MinQualityFactor", b.MinQualityFactor);
    s.writeFloat("MaxOutputAngle", b.MaxOutputAngle);
    s.writeInt("DecimationFactor", b.DecimationFactor);
    s.writeFloat("SpikeFilterZDelta", b.SpikeFilterZDelta);
    s.writeFloat("AveragingStartAngle", b.AveragingStartAngle);
    s.writeFloat("BoxcarFilterLength", b.BoxcarFilterLength);
    s.writeInt("AltitudeDataSource", b.AltitudeDataSource);
    s.writeInt("OutputFilters", p.OutputFilters);
    for (const AuxKey& k : kAuxKeys) s.writeInt(k.key, p.aux[k.entry]);
}

}  // namespace qv
