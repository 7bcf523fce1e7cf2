#pragma once
// The control bar's "Nav File" page: the record switch of the navigation text files, their
// base name and folder, and one status line per file (its current name, or what went wrong).
// The record switch also sets the navigation-file switch of display channels 0 and 1, which
// decides whether the display processing hands their pings over. The page is what makes the
// recorder write: making it tells the recorder the page exists and how many files it keeps.
//
// A form model (the page recipe's example, pages/ProgramPageFactory.h) in the generic page
// window, laid out by navFileLayout. User-interface thread only.

#include <functional>
#include <optional>
#include <string>

#include "pages/ControlBarPage.h"
#include "ui/FormLayout.h"

namespace qv {

class DisplaySettings;
class NavFileRecorder;

// The status line of one file.
std::string navFileStatusText(int32_t status, const std::string& fileName);

class PropPageNavFileControl final : public ControlBarPage {
public:
    static constexpr int kDialogId = 500;
    enum Control : int {
        RecordNavFile = 1885,
        FileName = 1889,
        Status = 1890,
        ChooseFolder = 1892,
    };
    static constexpr int kFileNameChars = 64;

    // Opens the folder chooser at a folder (Windows text); the folder chosen, or none when
    // the operator cancelled.
    using FolderChooser = std::function<std::optional<std::string>(const std::string& current)>;

    PropPageNavFileControl(const ControlPageArgs& args, const ControlPageContext& context, NavFileRecorder& recorder,
                           DisplaySettings& store, FolderChooser chooseFolder);

    // The status refresh, and the reload.
    void refresh() override { refreshStatus(); }
    void loadSettings() override;

    // Reloads when the switch, the name, the folder or a file's name or status differ from
    // what the page shows. Returns whether it reloaded.
    bool refreshStatus();

    // The tool tip of a control id.
    static std::string toolTip(int id);
    // The folder the page shows the chooser at.
    const std::string& folder() const { return shown_.folder; }

private:
    struct Shown {
        bool record = false;
        std::string name;
        std::string folder;
        std::string fileNames[2];
        int32_t statuses[2] = {0, 0};
        bool operator==(const Shown&) const = default;
    };
    Shown current() const;
    // The members from the recorder and the store; a name the operator is typing stays.
    void reload();
    void onClick(int id) override;
    void onCommitText(int id) override;
    void onEditText(int id) override;
    void recordClicked(bool checked);
    void chooseFolder();
    void nameCommitted();
    void setChannelSwitches(bool on);

    NavFileRecorder& recorder_;
    DisplaySettings& store_;
    FolderChooser chooseFolder_;
    Shown shown_;
};

const ui::FormLayout& navFileLayout();

}  // namespace qv
