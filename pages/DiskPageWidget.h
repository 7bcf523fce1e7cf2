#pragma once
// The Disk page's frame: the page's form (the two file boxes with their "Browse ..." buttons,
// the eight picture buttons and the texts of the playback and the recording, laid out by
// diskLayout) as one tab of the control bar. It draws the picture buttons (PictureButton),
// keeps the page's shown playback and record state going while hidden, gives the page its
// choosers (the program's file chooser, or the toolkit's dialogs) and opens the file-error
// chooser as an event of its own. User-interface thread
// only.

#include <QWidget>
#include <memory>

#include "display/window/ControlPage.h"
#include "pages/DiskChoosers.h"
#include "pages/proppagePlayback.h"
#include "ui/FileChooser.h"
#include "ui/FormLayout.h"

namespace qv {

namespace ui {
class FormWidget;
}

class DiskPageWidget final : public QWidget, public ControlPage, private DiskChoosers {
public:
    // files: the choosers to open; none: the toolkit's dialogs.
    DiskPageWidget(std::unique_ptr<proppagePlayback> page, ui::FileChooser* files, QWidget* parent = nullptr);
    ~DiskPageWidget() override;

    proppagePlayback& page() const { return *page_; }
    // The widget of a control of the page, null for an id it does not have.
    QWidget* control(int id) const;

    // ControlPage.
    bool isShown() const override { return isVisible(); }
    void refresh() override;
    void refreshWhileHidden() override;
    void loadSettings() override;

private:
    bool browseForFolder(std::string& folder) override;
    std::optional<std::vector<std::string>> choosePlaybackFiles(const std::string& folder,
                                                              const std::string& name) override;

    // Posts the file-error chooser, once, when the page found it due.
    void postFileErrorChooser();

    std::unique_ptr<proppagePlayback> page_;
    ui::QtFileChooser ownChooser_;
    ui::FileChooser& files_;
    ui::FormWidget* form_ = nullptr;
    bool chooserPosted_ = false;
};

const ui::FormLayout& diskLayout();

}  // namespace qv
