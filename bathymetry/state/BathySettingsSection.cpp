// The settings section "Bathymetric": loading, with the range and default of every key, and
// saving.

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "bathymetry/state/BathyProcessingState.h"
#include "common/settings/ProfileSection.h"
#include "core/app/COkarn2App.h"

namespace qv {

namespace {

struct AuxKey {
    std::string_view key;
    AuxEntry entry;
    bool isSwitch;
};

// In the order they are loaded and saved.
constexpr std::array<AuxKey, 24> kAuxKeys = {{
    {"AuxPitchRoll", AuxPitchRoll, true},   {"AuxPressure", AuxPressure, true},
    {"AuxAltitude", AuxAltitude, true},     {"AuxSV", AuxSV, true},
    {"AuxComprehensive", AuxComprehensive, true}, {"AuxNMEA", AuxNMEA, true},
    {"AuxRMC", AuxRMC, false}, {"AuxRMA", AuxRMA, false}, {"AuxGLL", AuxGLL, false},
    {"AuxGGA", AuxGGA, false}, {"AuxVTG", AuxVTG, false}, {"AuxGXY", AuxGXY, false},
    {"AuxGGU", AuxGGU, false}, {"AuxHDG", AuxHDG, false}, {"AuxDPT", AuxDPT, false},
    {"AuxDBT", AuxDBT, false}, {"AuxOSD", AuxOSD, false}, {"AuxMTW", AuxMTW, false},
    {"AuxHDT", AuxHDT, false}, {"AuxGGK", AuxGGK, false}, {"AuxRKC", AuxRKC, false},
    {"AuxHydro", AuxHydro, false}, {"AuxPashr", AuxPashr, false}, {"AuxHeavea", AuxHeavea, false},
}};

constexpr int32_t kAmplitudeCountsPerStep = 32;
constexpr int32_t kAnySource = 256;

// Reads keys; an absent key gives its default and is not written back (saving writes them).
// A reader on the profile notes the text of every key it was asked; its replay() gives the
// same answers from those notes, without the profile, for the step under the state's lock.
class Reader {
public:
    explicit Reader(const settings::Profile& profile) : section_(std::in_place, profile, BathyProcessingState::kSection) {}
    Reader replay() const {
        Reader r;
        r.texts_ = texts_;
        return r;
    }
    int32_t integer(std::string_view key, int32_t fallback) {
        const std::optional<std::string> text = raw(key);
        return text ? settings::parseSettingInt(*text).value_or(fallback) : fallback;
    }
    float real(std::string_view key, float fallback) {
        const std::optional<std::string> text = raw(key);
        return text ? settings::parseSettingFloat(*text).value_or(fallback) : fallback;
    }
    // In lo..hi, else the default.
    float real(std::string_view key, float lo, float hi, float fallback) {
        const float v = real(key, fallback);
        return v >= lo && v <= hi ? v : fallback;
    }
    int32_t integer(std::string_view key, int32_t lo, int32_t hi, int32_t fallback) {
        const int32_t v = integer(key, fallback);
        return v >= lo && v <= hi ? v : fallback;
    }
    bool present(std::string_view key) { return raw(key).has_value(); }
    std::string string(std::string_view key, std::string_view fallback) {
        return raw(key).value_or(std::string(fallback));
    }

private:
    Reader() = default;
    std::optional<std::string> raw(std::string_view key) {
        if (!section_) {
            const auto it = texts_.find(key);
            return it == texts_.end() ? std::nullopt : it->second;
        }
        const std::string_view text = section_->readString(key, settings::ProfileSection::kAbsentText);
        std::optional<std::string> value;
        if (text != settings::ProfileSection::kAbsentText) value = std::string(text);
        texts_.insert_or_assign(std::string(key), value);
        return value;
    }

    std::optional<settings::ProfileSection> section_;
    std::map<std::string, std::optional<std::string>, std::less<>> texts_;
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
    const int32_t processing = r.integer("Processing", traits.fasterBathyProcessingByDefault ? 2 : 1);
    b.Processing = static_cast<uint16_t>(processing >= 1 && processing <= 2 ? processing : 1);
    p.processingCopy = b.Processing;
    b.ProcessingFlags = static_cast<uint16_t>(r.integer("ProcessingFlags", 0, 63, 40) & ~ProcessingParameterBlock::kFlagManualAltitude);
    b.PortInstallAngle = r.real("PortInstallAngle", 0.1f, 90.0f, 30.0f);
    b.StbdInstallAngle = r.real("StbdInstallAngle", 0.1f, 90.0f, 30.0f);
    // Out of range always gives 0.5 m, also where the default is 5 m.
    const float minRange = r.real("MinProcessingRange", traits.farBathyBlankingByDefault ? 5.0f : 0.5f);
    b.MinProcessingRange = minRange >= 0.0f && minRange <= 100.0f ? minRange : 0.5f;
    b.MaxAltitude = r.real("MaxAltitude", 0.0f, 500.0f, 50.0f);
    b.MinAltitude = r.real("MinAltitude", -10.0f, 100.0f, -5.0f);
    b.PortElementSpacing = r.real("PortElementSpacing", 1e-5f, 0.1f, 0.00315f);
    b.StbdElementSpacing = r.real("StbdElementSpacing", 1e-5f, 0.1f, 0.00315f);
    const int32_t elements = traits.eightElementBathyArrays ? 8 : 10;
    b.PortArrayElements = static_cast<uint8_t>(r.integer("PortArrayElements", 8, 16, elements));
    b.StbdArrayElements = static_cast<uint8_t>(r.integer("StbdArrayElements", 8, 16, elements));
    p.arrayInfoFromFiles = 0;
    t.arrayFolder = r.string("ArrayDir", ".");
    b.PortMountingDirection = static_cast<uint8_t>(r.integer("PortMountingDirection", 0, 1, 0));
    b.StbdMountingDirection = static_cast<uint8_t>(r.integer("StbdMountingDirection", 0, 1, 0));
    const float offset = defaultHorizontalOffset(traits);
    b.PortHorizontalOffset = r.real("PortHorizontalOffset", 0.001f, 10.0f, offset);
    b.StbdHorizontalOffset = r.real("StbdHorizontalOffset", 0.001f, 10.0f, offset);
    b.ShadowFilterSensitivity = r.real("ShadowFilterSensitivity", 0.0f, 1.0f, 0.25f);
    const float intensity = r.real("IntensityFilterFactor", t.intensityFilterFactor);
    if (intensity >= 0.0f) t.intensityFilterFactor = intensity;
    b.AutoAmplitudeSensitivity = r.real("AutoAmplitudeSensitivity", 0.5f, 5.0f, 1.4f);
    const int32_t levels = r.integer("SNRImprovementLevels", 1, 5, 3);
    b.SNRImprovementLevels = levels % 2 == 1 ? levels : 3;
    b.MaxCrossTrackAverage = r.real("MaxCrossTrackAverage", 0.0f, 10.0f, 0.1f);
    b.AmplitudeThreshold = r.integer("AmplitudeThreshold", 0, 1000, 10) * kAmplitudeCountsPerStep;
    b.MinQualityFactor = r.real("MinQualityFactor", 0.0f, 1.0f, 0.75f);
    b.MaxOutputAngle = r.real("MaxOutputAngle", 0.0f, 120.0f, 100.0f);
    b.DecimationFactor = r.integer("DecimationFactor", 1, 100, 1);
    // Saved as "SpikeFilterZDelta"; files written before that name only have the old key.
    const char* spikeKey = r.present("SpikeFilterZDelta") ? "SpikeFilterZDelta" : "spikeFilterMinZDelta";
    b.SpikeFilterZDelta = r.real(spikeKey, 0.0f, 100.0f, 2.0f);
    b.UncertaintyScaler = r.real("UncertaintyScaler", 0.01f, 1.0f, 0.25f);
    b.AveragingStartAngle = r.real("AveragingStartAngle", 0.0f, 90.0f, 20.0f);
    b.CovarianceMinRegionSize = r.real("CovarianceMinRegionSize", 0.0f, 10.0f, 0.0f);
    b.SmoothedDataShadingFactor = r.real("SmoothedDataShadingFactor", 0.0f, 1.0f, 0.7f);
    p.MaxSwath = r.real("MaxSwath", 10.0f, 800.0f, 150.0f);
    b.BoxcarFilterLength = r.real("BoxcarFilterLength", 0.0f, 50.0f, 0.2f);
    b.AltitudeDataSource = 3;
    p.manualTvgLimit = 60;
    b.tvgLimit = 60;
    b.SNRThreshold = static_cast<uint8_t>(r.integer("SNRThreshold", 0, 31, 12));
    const int32_t filters = r.integer("OutputFilters", 31);
    p.OutputFilters = static_cast<uint8_t>(filters >= 0 && filters <= 255 ? filters : 31);
    p.tvgSource = BathyParameters::kTvgByBand;
    for (const AuxKey& k : kAuxKeys) {
        const int32_t hi = k.isSwitch ? 1 : kAnySource;
        const int32_t v = r.integer(k.key, k.isSwitch ? 1 : kAnySource);
        p.aux[k.entry] = v >= 0 && v <= hi ? v : 1;
    }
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
