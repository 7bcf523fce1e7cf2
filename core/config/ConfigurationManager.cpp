#include "core/config/ConfigurationManager.h"

#include <algorithm>
#include <cstring>

#include "common/settings/IniStore.h"
#include "common/settings/ProfileSection.h"
#include "core/app/COkarn2App.h"
#include "core/config/AuvOptions.h"
#include "core/config/ConfigurationFrontEnd.h"

namespace qv::config {

using settings::ProfileSection;

namespace {

// Points the application profile at a file for one operation and restores the kept name.
class ProfileSwitch {
public:
    ProfileSwitch(COkarn2App& app, const std::string& path) : app_(app), kept_(app.profileName()) {
        app_.setProfileName(path);
    }
    ~ProfileSwitch() { app_.setProfileName(kept_); }
    ProfileSwitch(const ProfileSwitch&) = delete;
    ProfileSwitch& operator=(const ProfileSwitch&) = delete;

private:
    COkarn2App& app_;
    std::string kept_;
};

const AuvOptionRule& ruleFor(std::string_view section, std::string_view key) {
    const auto rules = auvOptionRules();
    const auto found = std::ranges::find_if(rules, [&](const AuvOptionRule& rule) {
        return rule.section == section && rule.key == key;
    });
    return *found;  // every caller names a rule of the table
}

int32_t auvInt(const settings::Profile& settings, std::string_view section, std::string_view key) {
    ProfileSection profile(settings, section);
    return profile.readInt(key, static_cast<int32_t>(ruleFor(section, key).defaultValue));
}

float auvFloat(const settings::Profile& settings, std::string_view section, std::string_view key) {
    ProfileSection profile(settings, section);
    return profile.readFloat(key, ruleFor(section, key).defaultValue);
}

}  // namespace

ConfigurationManager::ConfigurationManager(COkarn2App& app, SubsystemTable& table)
    : app_(app), table_(table) {}

StepContext ConfigurationManager::context() const {
    return {app_.systemType.load(), app_.bathyFrequency};
}

bool ConfigurationManager::chooseConfigurationFile(bool open) {
    if (frontEnd_ == nullptr) return false;
    ChooserRequest request{open, open ? app_.defaultsFile() : current_.path};
    auto chosen = frontEnd_->chooseFile(request);
    if (!chosen) return false;
    current_.path = std::move(*chosen);
    return true;
}

void ConfigurationManager::loadConfigurationDialog(bool loadDefaultsWhenCancelled) {
    if (chooseConfigurationFile(true))
        loadConfigurationFile(current_.path);
    else if (loadDefaultsWhenCancelled)
        loadConfigurationFile(app_.defaultsFile());
}

void ConfigurationManager::saveConfiguration() { saveConfigurationFile(app_.lastUsedFile()); }

void ConfigurationManager::saveConfigurationAs() {
    if (chooseConfigurationFile(false)) saveConfigurationFile(current_.path);
}

void ConfigurationManager::loadConfigurationFile(const std::string& path) {
    {
        // One pass: each file is parsed once and the defaults a load stores are written once.
        settings::IniStore::Batch pass;
        ProfileSwitch profile(app_, path);
        loadAllSettings();
        if (frontEnd_ != nullptr && frontEnd_->hasDisplayWindow()) frontEnd_->reloadDisplayPages();
    }
    // The AUV options name their own file.
    if (app_.auvType != 0) applyAuvConfiguration();
}

void ConfigurationManager::saveConfigurationFile(const std::string& path) {
    // One pass: each file the save changes is replaced once, whole, when it ends (declared
    // first, so it also takes what restoring the profile writes).
    settings::IniStore::Batch pass;
    ProfileSwitch profile(app_, path);
    if (frontEnd_ != nullptr) {
        if (frontEnd_->hasDisplayWindow()) frontEnd_->saveDisplaySettings();
        writeWindowLayout(app_.profile(), frontEnd_->liveLayout());
    }
    saveAllSettings();
}

void ConfigurationManager::useTempProfile() { app_.setProfileName(scratchProfile_); }

void ConfigurationManager::loadAllSettings() {
    settings::IniStore::Batch pass;
    table_.run(Operation::Load, context());
    table_.run(Operation::FollowLoad, context());
}

void ConfigurationManager::saveAllSettings() {
    settings::IniStore::Batch pass;
    table_.run(Operation::Save, context());
}

void ConfigurationManager::startAllSubsystems() {
    ++current_.startCount;
    table_.run(Operation::Start, context());
}

void ConfigurationManager::stopAllSubsystems() { table_.run(Operation::Stop, context()); }

void ConfigurationManager::readAuvStartupOptions() {
    ProfileSwitch profile(app_, auvOptionFile_);
    app_.recordWhenPinging.store(auvInt(app_.profile(), "Main", "RecordWhenPinging") != 0 ? 1 : 0);
    if (auvInt(app_.profile(), "Main", "NoBathymetry") == 0) return;
    app_.bathyFrequency = 0;
    app_.setDefaultsFile(".\\QuorvaneDefaultsTesmirAUVV.Okg");
    app_.setLastUsedFile(".\\QuorvaneLastTesmirAUVV.Okg");
    if (auvTargets_ != nullptr) auvTargets_->switchProcessingOff(true);
}

void ConfigurationManager::applyAuvConfiguration() {
    if (auvTargets_ == nullptr) return;
    AuvTargets& targets = *auvTargets_;
    std::array<AuvSlotSettings, 4> slots;
    for (int i = 0; i < 4; ++i) slots[i] = targets.slot(i);

    ProfileSwitch profile(app_, auvOptionFile_);
    if (auvInt(app_.profile(), "Main", "DisableBathymetry") != 0) targets.switchProcessingOff(false);

    // Sub-bottom, slot 0: a ping rate wins over a range.
    app_.auvStartPing[0] = auvInt(app_.profile(), "SUB-BOTTOM", "TransmitOn") != 0 ? 1 : 0;
    const float rate = auvFloat(app_.profile(), "SUB-BOTTOM", "Rate");
    const float range = auvFloat(app_.profile(), "SUB-BOTTOM", "Range");
    if (rate > 0.0f || range > 0.0f) {
        slots[0].rangeOrRate = rate > 0.0f ? 0 : 1;
        slots[0].pingRate = rate > 0.0f ? rate : range;
        targets.setSlot(0, slots[0]);
    }
    const float level = auvFloat(app_.profile(), "SUB-BOTTOM", "TransmitLevel");
    if (level >= 0.0f && level <= 100.0f) {
        slots[0].pulsePower[0] = level;
        targets.setSlot(0, slots[0]);
    }

    // Side-scan, slots 1..3: at most two frequencies ping together, the very high one only
    // when fewer than two of low and high are on.
    int pinging = 0;
    for (int i = 0; i < 3; ++i) {
        const std::string_view section = kAuvSideScanSections[i];
        const int slotIndex = i + 1;
        const bool wanted = auvInt(app_.profile(), section, "TransmitOn") != 0;
        const bool on = wanted && (i < 2 || pinging < 2);
        app_.auvStartPing[slotIndex] = on ? 1 : 0;
        if (on) {
            targets.startPinging(i);
            ++pinging;
        }
        AuvSlotSettings& slot = slots[slotIndex];
        const float sideRange = auvFloat(app_.profile(), section, "Range");
        if (sideRange > 0.0f) {
            slot.pingRate = sideRange;
            targets.setSlot(slotIndex, slot);
        }
        // A level below full power sets the slot's first two pulse powers to it; full power
        // (the default) leaves what the configuration holds.
        const float sideLevel = auvFloat(app_.profile(), section, "TransmitLevel");
        if (sideLevel >= 0.0f && sideLevel < 100.0f) {
            slot.pulsePower = {sideLevel, sideLevel};
            targets.setSlot(slotIndex, slot);
        }
    }
}

LayoutInputs ConfigurationManager::layoutInputs() const {
    return {app_.bathyFrequency, app_.displayLayout, app_.waterfallArrangement, app_.screenWidth,
            app_.screenHeight};
}

WindowLayout ConfigurationManager::restoreWindowLayout() {
    // One pass, as a load is: the defaults the display pages store are written once, not one
    // replacement of the whole file per key.
    settings::IniStore::Batch pass;
    ProfileSwitch profile(app_, current_.path);
    if (frontEnd_ != nullptr && frontEnd_->hasDisplayWindow()) frontEnd_->reloadDisplayPages();
    return readWindowLayout(app_.profile(), layoutInputs());
}

}  // namespace qv::config
