#pragma once
// The texts of the three information windows (Target Information, Measurements, Navigation
// Offsets), without the windows. Every tick the window hands over the shown target; the
// texts are formatted again only when a value they show changed (or the target went), so an
// unchanged target costs one comparison per tick.

#include <cstdint>
#include <string>
#include <vector>

#include "targets/model/Target.h"
#include "targets/settings/MainSettings.h"

namespace qv::glimmark {

// One line of a window: its label and value controls (0: a fixed label) and their texts.
struct InfoRow {
    int labelId = 0;
    int valueId = 0;
    std::string label;
    std::string value;
};

class InformationTexts {
public:
    virtual ~InformationTexts() = default;

    // Runs update when the target (or its main ping's presence) or a shown value changed,
    // or when no target is given while one is shown.
    void refresh(const target* t, const MainSettings& settings);
    // Formats every text for t (none: "NA" texts) and marks the texts changed.
    void update(const target* t, const MainSettings& settings);

    const std::vector<InfoRow>& rows() const { return rows_; }
    // The row whose value control is id; null when none.
    const InfoRow* row(int valueId) const;
    bool textsChanged() const { return textsChanged_; }
    void clearTextsChanged() { textsChanged_ = false; }
    // How often update ran.
    int updates() const { return updates_; }

    // The value of minutes of arc x 10000 as the windows print it: "%4d : %07.4f E".
    static std::string angleText(double v, char positive, char negative);

protected:
    explicit InformationTexts(std::vector<InfoRow> initial) : rows_(std::move(initial)) {}
    // The values the texts of t show, as one comparable list.
    virtual std::vector<double> shownValues(const target& t, const MainSettings& settings) const = 0;
    // Sets the texts for t, or for none.
    virtual void format(const target* t, const MainSettings& settings) = 0;
    void set(int index, std::string label, std::string value);
    void setValue(int index, std::string value) { rows_[static_cast<size_t>(index)].value = std::move(value); }

    std::vector<InfoRow> rows_;

private:
    bool showsTarget_ = false;
    const target* cachedTarget_ = nullptr;
    bool cachedHasMain_ = false;
    std::vector<double> cachedValues_;
    bool textsChanged_ = false;
    int updates_ = 0;
};

// Target Information (dialog 170).
class TargetInfoTexts final : public InformationTexts {
public:
    TargetInfoTexts();

protected:
    std::vector<double> shownValues(const target& t, const MainSettings& settings) const override;
    void format(const target* t, const MainSettings& settings) override;
};

// Measurements (dialog 171).
class MeasurementTexts final : public InformationTexts {
public:
    MeasurementTexts();

protected:
    std::vector<double> shownValues(const target& t, const MainSettings& settings) const override;
    void format(const target* t, const MainSettings& settings) override;
};

// Navigation Offsets (dialog 135).
class NavOffsetsTexts final : public InformationTexts {
public:
    NavOffsetsTexts();

protected:
    std::vector<double> shownValues(const target& t, const MainSettings& settings) const override;
    void format(const target* t, const MainSettings& settings) override;
};

}  // namespace qv::glimmark
