#pragma once
// What the ten modal start-up dialogs of the survey/team edition share, without their windows:
// how each ends (OK, Back, or the end of the program), how one opens another (the chain of
// dialogs hides the opener while the child runs), the store and the review mode they act on.
//
// Ending: "Back" ends a dialog and returns to its opener; OK ends it and, as a rule, its
// opener too, so the whole chain closes back to start-up; Cancel (Escape, the close box, "Exit
// Quorvane Nerrin") ends the program from any depth: each opener ends with the same result,
// and start-up saves the store and ends with exit code 0. Nothing exits from inside a dialog.
//
// User-interface thread only; no toolkit types, so a test drives a dialog without a window.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/FileChooser.h"
#include "ui/FormModel.h"

namespace qv {

class SurveyTeamStore;

enum class NerrinDialogKind : uint8_t {
    Start,
    NewSurvey,
    NewTeam,
    ChooseSurvey,
    ChooseTeam,
    ReviewSurvey,
    TeamManagement,
    DeleteTeam,
    EditTeam,
    ChooseEditTeam,
};

// How a dialog ended. The values are the dialog's result codes: the toolkit's Rejected (what
// Escape, the close box and the program's exit give) ends the program, its Accepted is OK.
enum class NerrinResult : int { EndProgram = 0, Ok = 1, Back = 2 };

// The result a dialog's window answered with.
NerrinResult nerrinResultOfCode(int code);

// What a dialog asks of the chain of open dialogs.
class NerrinDialogChain {
public:
    virtual ~NerrinDialogChain() = default;
    // Hides the dialog that asks, runs the child modally, and shows the asker again when the
    // child ended with Back.
    virtual NerrinResult open(NerrinDialogKind kind) = 0;
    // A file-open chooser, the asking dialog hidden while it is open: the chosen native path,
    // or none when cancelled.
    virtual std::optional<std::string> chooseFile(const ui::FileRequest& request) = 0;
};

struct NerrinServices {
    SurveyTeamStore& store;
    NerrinDialogChain& chain;
    // Turns the application's review mode on (it stays on until the program ends).
    std::function<void()> reviewMode;
};

class NerrinDialog : public ui::FormModel {
public:
    static constexpr int kCancel = 2;  // Escape, the close box, "Exit Quorvane Nerrin"
    static constexpr int kBack = 1753;
    static constexpr int kStatus = 1649;

    explicit NerrinDialog(NerrinServices& services) : s_(services) {}

    // The result the dialog asked to end with; none while it stays open.
    std::optional<NerrinResult> ending() const { return ending_; }
    // Called once when the dialog asks to end: its window ends the modal run.
    void onEnd(std::function<void(NerrinResult)> end) { end_ = std::move(end); }

protected:
    void endWith(NerrinResult result);
    // Runs a child dialog. OK ends this dialog with OK, the end of the program ends it too;
    // returns the child's result.
    NerrinResult openChild(NerrinDialogKind kind);
    // Runs a child dialog whose OK does not end this one; the end of the program still does.
    // False when the program ends.
    bool openChildKeepingOpen(NerrinDialogKind kind);
    void setStatus(std::string text) { member(kStatus).text = std::move(text); }

    // Every command: Cancel ends the program, Back returns, the rest goes to command().
    void onClick(int id) final;
    virtual void command(int id) = 0;

    NerrinServices& s_;

private:
    std::optional<NerrinResult> ending_;
    std::function<void(NerrinResult)> end_;
};

// Why a new survey or team cannot take the name: "No <noun> Name", the reason a name is not one
// folder entry ("<noun> Name Begins With A Dot", see unusableNameReason), "<noun> <name>
// Already Exists"; empty when it can. A name that differs from a record's only in letter case is the
// same folder or file on a case-blind disk: it exists.
std::string nameRefusal(std::string_view noun, std::string_view name, int count,
                        const std::function<const std::string*(int slot)>& nameAt);

// Trailing blanks cut.
std::string withoutTrailingBlanks(std::string text);
// A name or file name as a record takes it from a control: at most 127 bytes, cut before a
// character that would not fit whole (a name never ends in part of a character). `cut` is set
// when anything was left out.
std::string recordName(std::string_view text, bool* cut = nullptr);
// The status that tells the operator a name was cut to fit: "<what> Cut To 127 Bytes".
std::string nameCutStatus(std::string_view what);

// The characters a survey or team name must not hold, in the order the operator is told them.
std::string_view nerrinIllegalNameCharacters();
// Removes them from the text of an edit as it changes; tells the operator what went (the
// "Input Error" box). True when anything was removed.
bool checkNerrinName(std::string& text);

}  // namespace qv
