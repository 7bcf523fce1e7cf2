#pragma once
// The team form shared by the new-team dialog (453) and the edit-team dialog (468): the team's
// name, description, letterhead, logo and palette files and its three units. The files are
// chosen with "Browse ..." and copied into the teams or palettes folder; the record keeps the
// file's name alone.

#include <string>

#include "survey/TeamRecord.h"
#include "survey/dialogs/NerrinDialog.h"
#include "ui/FormLayout.h"

namespace qv {

class NerrinTeamForm : public NerrinDialog {
public:
    static constexpr int kNameEdit = 1741;    // the new team's name
    static constexpr int kNameText = 1735;    // the edited team's name
    static constexpr int kDescription = 1742;
    static constexpr int kLetterheadBrowse = 1743;
    static constexpr int kLetterhead = 1744;
    static constexpr int kLogo = 1745;
    static constexpr int kLogoBrowse = 1746;
    static constexpr int kPalette = 1747;
    static constexpr int kPaletteBrowse = 1748;
    static constexpr int kRangeFeet = 1749, kRangeYards = 1750, kRangeMetres = 1751;
    static constexpr int kDepthFeet = 267, kDepthYards = 1164, kDepthMetres = 264;
    static constexpr int kSpeedMph = 268, kSpeedKnots = 269, kSpeedKmh = 270, kSpeedMps = 271;
    static constexpr int kCreate = 1752;
    static constexpr int kSave = 1771;

    static constexpr const char* kDefaultPalette = "gray_nl2.okl";

    const TeamRecord& record() const { return record_; }

protected:
    enum class Mode : uint8_t { Create, Edit };
    NerrinTeamForm(NerrinServices& services, Mode mode, TeamRecord record, std::string description);
    static ui::FormLayout layoutFor(Mode mode);

private:
    void command(int id) final;
    void onCommitText(int id) override;
    void onEditText(int id) override;
    // The edits' texts into the record where they differ (as their focus loss does).
    // Each returns true when a text was cut to fit (the status says so).
    bool takeEdit(int id);
    bool takeEdits();
    static std::string_view fieldTitle(int id);
    // The record into the controls.
    void showRecord();
    // The file chooser of a Browse button; true when a file was taken.
    bool browse(int id);
    void createTeam();
    void saveTeam();
    int nameId() const { return mode_ == Mode::Create ? kNameEdit : kNameText; }
    std::string& field(int id);

    const Mode mode_;
    TeamRecord record_;
};

class NerrinNewTeam final : public NerrinTeamForm {
public:
    explicit NerrinNewTeam(NerrinServices& services);
    static const ui::FormLayout& layout();
};

class NerrinEditTeam final : public NerrinTeamForm {
public:
    // Starts from the current team and its description.
    explicit NerrinEditTeam(NerrinServices& services);
    static const ui::FormLayout& layout();
};

}  // namespace qv
