#pragma once
// Choosing files and folders, injectable: the program shows the toolkit's dialogs, a test
// plugs in a scripted chooser that answers without a window. Requests carry the Windows
// texts the Parts name (folders as the settings hold them); answers are native paths.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace qv::ui {

struct FileFilter {
    std::string name;      // "Quorvane Target File"
    std::string patterns;  // "*.tgt", several separated by blanks
};

struct FileRequest {
    enum class Kind { Open, Save, Folder };
    Kind kind = Kind::Open;
    std::string title;
    std::string initialFolder;     // native path; empty: the working folder
    std::string initialName;       // the name the dialog offers first
    std::string defaultExtension;  // without the dot; added to a typed name without one
    std::vector<FileFilter> filters;
    bool mustExist = true;         // Open: the chosen file must exist
    bool multiple = false;         // Open with chooseFiles: several files may be chosen
};

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The chosen path, or nullopt when the operator cancelled. A settings pass the calling
    // thread holds open ends before the chooser opens and begins again after it closes, so no
    // settings write from any thread waits in memory for the operator.
    std::optional<std::string> choose(QWidget* parent, const FileRequest& request);
    // The chosen paths (one or more, with request.multiple), or nullopt when the operator
    // cancelled. The same break in the settings pass.
    std::optional<std::vector<std::string>> chooseFiles(QWidget* parent, const FileRequest& request);

protected:
    // The chooser itself, run with no settings pass of the calling thread open.
    virtual std::optional<std::string> pick(QWidget* parent, const FileRequest& request) = 0;
    // The default asks pick() for one.
    virtual std::optional<std::vector<std::string>> pickFiles(QWidget* parent, const FileRequest& request);
};

// The toolkit's file dialogs, joined to the program's exit rule (ui::ModalDialogLoop): a
// dialog the exit ended answers "cancelled".
class QtFileChooser final : public FileChooser {
protected:
    std::optional<std::string> pick(QWidget* parent, const FileRequest& request) override;
    std::optional<std::vector<std::string>> pickFiles(QWidget* parent, const FileRequest& request) override;
};

// Answers from a script, in order, and keeps the requests it was given; nullopt (cancel)
// once the script is used up. choose() takes the first path of an answer given to several.
class ScriptedFileChooser final : public FileChooser {
public:
    void answer(std::optional<std::string> path);
    void answerFiles(std::vector<std::string> paths) { answers_.push_back(std::move(paths)); }
    // Runs while the chooser is "open", before it answers (what the caller holds meanwhile).
    void whileOpen(std::function<void(const FileRequest&)> probe) { probe_ = std::move(probe); }
    const std::vector<FileRequest>& requests() const { return requests_; }

protected:
    std::optional<std::string> pick(QWidget* parent, const FileRequest& request) override;
    std::optional<std::vector<std::string>> pickFiles(QWidget* parent, const FileRequest& request) override;

private:
    std::deque<std::optional<std::vector<std::string>>> answers_;
    std::vector<FileRequest> requests_;
    std::function<void(const FileRequest&)> probe_;
};

}  // namespace qv::ui
