#include "common/engineparams/ParameterBounds.h"

#include "common/settings/SettingRanges.h"

namespace qv {

namespace {

// 0 off, 1 original, 2 faster: the settings' 1..2 with the switch's 0. The engine shows any
// other value as illegal.
constexpr FieldRange kProcessing = FieldRange::own(0, 2);
// The bytes whose every value works stand in the list too, so that it names the whole block.
constexpr FieldRange kAnyByte = FieldRange::own(0, 255);

}  // namespace

std::vector<OutsideField> holdProcessingBlock(ProcessingParameterBlock& b, const ProcessingParameterBlock& f) {
    std::vector<OutsideField> out;
    using R = FieldRange;
    // A field held to the row of its own name in "Bathymetric".
    const auto key = [&out](std::string_view name, auto& field, auto inForce) {
        holdField(name, field, inForce, bathymetricKey(name), out);
    };
    holdField("Processing", b.Processing, f.Processing, kProcessing, out);
    key("ProcessingFlags", b.ProcessingFlags, f.ProcessingFlags);
    key("PortInstallAngle", b.PortInstallAngle, f.PortInstallAngle);
    key("StbdInstallAngle", b.StbdInstallAngle, f.StbdInstallAngle);
    holdField("maxProcessRange", b.maxProcessRange, f.maxProcessRange, R::own(settings::kBathyProcessRange.lo, settings::kBathyProcessRange.hi), out);
    key("MinProcessingRange", b.MinProcessingRange, f.MinProcessingRange);
    key("MaxAltitude", b.MaxAltitude, f.MaxAltitude);
    key("MinAltitude", b.MinAltitude, f.MinAltitude);
    key("PortElementSpacing", b.PortElementSpacing, f.PortElementSpacing);
    key("StbdElementSpacing", b.StbdElementSpacing, f.StbdElementSpacing);
    holdField("manualAltitude", b.manualAltitude, f.manualAltitude, R::own(settings::kBathyManualAltitude.lo, settings::kBathyManualAltitude.hi), out);
    key("PortArrayElements", b.PortArrayElements, f.PortArrayElements);
    key("StbdArrayElements", b.StbdArrayElements, f.StbdArrayElements);
    key("PortMountingDirection", b.PortMountingDirection, f.PortMountingDirection);
    key("StbdMountingDirection", b.StbdMountingDirection, f.StbdMountingDirection);
    key("PortHorizontalOffset", b.PortHorizontalOffset, f.PortHorizontalOffset);
    key("StbdHorizontalOffset", b.StbdHorizontalOffset, f.StbdHorizontalOffset);
    key("ShadowFilterSensitivity", b.ShadowFilterSensitivity, f.ShadowFilterSensitivity);
    // The settings' rule for this key (a negative value keeps the factor) is the reader's; in
    // the block every finite factor works.
    key("IntensityFilterFactor", b.IntensityFilterFactor, f.IntensityFilterFactor);
    key("AutoAmplitudeSensitivity", b.AutoAmplitudeSensitivity, f.AutoAmplitudeSensitivity);
    key("SNRImprovementLevels", b.SNRImprovementLevels, f.SNRImprovementLevels);
    key("MaxCrossTrackAverage", b.MaxCrossTrackAverage, f.MaxCrossTrackAverage);
    holdField("AmplitudeThreshold", b.AmplitudeThreshold, f.AmplitudeThreshold,
              bathymetricKey("AmplitudeThreshold", kAmplitudeCountsPerStep), out);
    key("MinQualityFactor", b.MinQualityFactor, f.MinQualityFactor);
    key("MaxOutputAngle", b.MaxOutputAngle, f.MaxOutputAngle);
    key("DecimationFactor", b.DecimationFactor, f.DecimationFactor);
    key("SpikeFilterZDelta", b.SpikeFilterZDelta, f.SpikeFilterZDelta);
    key("UncertaintyScaler", b.UncertaintyScaler, f.UncertaintyScaler);
    key("AveragingStartAngle", b.AveragingStartAngle, f.AveragingStartAngle);
    key("CovarianceMinRegionSize", b.CovarianceMinRegionSize, f.CovarianceMinRegionSize);
    key("SmoothedDataShadingFactor", b.SmoothedDataShadingFactor, f.SmoothedDataShadingFactor);
    key("BoxcarFilterLength", b.BoxcarFilterLength, f.BoxcarFilterLength);
    // Bytes whose every value works: the altitude's data source (0..4 choose, any other value
    // acts as the sum) and the TVG in dB per 100 m and its limit in dB.
    holdField("AltitudeDataSource", b.AltitudeDataSource, f.AltitudeDataSource, kAnyByte, out);
    holdField("tvgPer100m", b.tvgPer100m, f.tvgPer100m, kAnyByte, out);
    holdField("tvgLimit", b.tvgLimit, f.tvgLimit, kAnyByte, out);
    key("SNRThreshold", b.SNRThreshold, f.SNRThreshold);
    return out;
}

std::vector<OutsideField> holdAuxSelection(AuxSensorSelection& incoming, const AuxSensorSelection& inForce) {
    std::vector<OutsideField> out;
    for (const AuxKey& k : kAuxKeys)
        holdField(k.key, incoming[k.entry], inForce[k.entry], bathymetricKey(k.key), out);
    for (int e = AuxComprehensive + 1; e < kAuxEntryCount; ++e) {
        const auto entry = static_cast<AuxEntry>(e);
        holdField("Aux" + std::to_string(e), incoming[entry], inForce[entry], FieldRange::own(0, 0), out);
    }
    return out;
}

}  // namespace qv
