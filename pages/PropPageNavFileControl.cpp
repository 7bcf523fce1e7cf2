/*
 * Runs the page for the navigation text files. Each operator action that changes something edits
 * the recorder's pending settings with changePending, has them take effect with applySettings and
 * ends in reload, which takes a new snapshot (Shown) and fills the members from it. refreshStatus
 * compares that snapshot with the present state, so a change made elsewhere also reaches the page.
 * The record switch lives in two places, the recorder's settings and the display store, and the
 * page reads it back from the store.
 */
#include "pages/PropPageNavFileControl.h"

#include "display/store/DisplaySettings.h"
#include "platform/NativePath.h"
#include "recording/navfile/NavFileRecorder.h"

namespace qv {

namespace {

using P = PropPageNavFileControl;

constexpr ui::ToolTipText kToolTips[] = {
    {P::RecordNavFile, "Record Nav File when checked"},
    {P::FileName, "File name for nav files"},
    {P::ChooseFolder, "Select Folder dialog for nav files"},
};

}  // namespace

// A status of 0 or more shows the file's name. A negative one shows an error instead of the name,
// and a code other than the two known ones gets the general text.
std::string navFileStatusText(int32_t status, const std::string& fileName) {
    if (status >= 0) return fileName;
    if (status == NavFileRecorder::kInvalidFolder) return "Error: Invalid Folder";
    if (status == NavFileRecorder::kWriteFailed) return "Error: Write Error";
    return "Error: Nav File Error";
}

std::string PropPageNavFileControl::toolTip(int id) {
    return ui::toolTipFor(kToolTips, id).value_or(std::string());
}

// Built on the first call and kept for the life of the program, so the reference stays valid. A
// cell with id 0 is fixed text rather than a control.
const ui::FormLayout& navFileLayout() {
    static const ui::FormLayout kLayout{{{0, {},
                                          {{{P::RecordNavFile, {}}},
                                           {{0, "Nav File Name:"}, {P::FileName, {}}, {P::ChooseFolder, {}}},
                                           {{P::Status, {}}}}}}};
    return kLayout;
}

PropPageNavFileControl::PropPageNavFileControl(const ControlPageArgs& args, const ControlPageContext& context,
                                               NavFileRecorder& recorder, DisplaySettings& store,
                                               FolderChooser chooseFolder)
    : ControlBarPage(args, context), recorder_(recorder), store_(store), chooseFolder_(std::move(chooseFolder)) {
    addControl(RecordNavFile, ui::ControlKind::Check, "Record Nav File");
    addControl(FileName, ui::ControlKind::Edit).maxChars = kFileNameChars;
    addControl(ChooseFolder, ui::ControlKind::Button, "...");
    addControl(Status, ui::ControlKind::Text).selectable = true;
    setToolTips(kToolTips);

    // The page exists: the recorder writes, with one file per sub-bottom channel.
    const int files = args.navFileCount;
    // Both fields go in with one change and are applied before the first reload, so the first
    // snapshot is taken from a recorder that already knows its file count.
    recorder_.changePending([files](NavFileSettings& s) {
        s.pagePresent = true;
        s.fileCount = files;
    });
    recorder_.applySettings();
    reload();
}

// The switch comes from display channel 0, not from the recorder's own record field;
// setChannelSwitches writes channels 0 and 1 alike, so one of them is enough to read.
PropPageNavFileControl::Shown PropPageNavFileControl::current() const {
    const NavFileSettings pending = recorder_.pendingSettings();
    Shown s;
    s.record = store_.getChannel(0).navFileEnable != 0;
    s.name = pending.fileName;
    s.folder = pending.folder;
    for (int i = 0; i < 2; ++i) {
        s.fileNames[i] = recorder_.getFileName(i);
        s.statuses[i] = recorder_.getStatus(i);
    }
    return s;
}

void PropPageNavFileControl::reload() {
    // Kept before the snapshot is replaced, because the box is compared with the name it last
    // showed. With "line1" shown, a box still holding "line1" takes the recorder's new name, while
    // "line12" stays as typed.
    const std::string shownName = shown_.name;
    shown_ = current();
    member(RecordNavFile).value = shown_.record ? 1 : 0;
    // A name the operator changed and has not committed yet stays in the box.
    if (std::string& name = member(FileName).text; name == shownName) name = shown_.name;
    // The recorder keeps its names as the settings write paths; the operator reads them as
    // paths of this machine, as the Disk page shows its files.
    member(Status).text = navFileStatusText(shown_.statuses[0], platform::toNativePath(shown_.fileNames[0])) + "\n" +
                          navFileStatusText(shown_.statuses[1], platform::toNativePath(shown_.fileNames[1]));
}

void PropPageNavFileControl::loadSettings() {
    // Reads the controls into the members first, so reload sees the text now in the box and can
    // tell a half-typed name from an unchanged one.
    updateData(true);
    reload();
    updateData(false);
}

bool PropPageNavFileControl::refreshStatus() {
    // Compares every field of the snapshot; when nothing differs the controls are left untouched.
    if (current() == shown_) return false;
    loadSettings();
    return true;
}

void PropPageNavFileControl::onClick(int id) {
    if (id == RecordNavFile) recordClicked(member(RecordNavFile).value != 0);
    else if (id == ChooseFolder) chooseFolder();
}

void PropPageNavFileControl::onCommitText(int id) {
    if (id == FileName) nameCommitted();
}

void PropPageNavFileControl::onEditText(int id) {
    // A full box commits as Enter does.
    if (id == FileName && static_cast<int>(member(FileName).text.size()) >= kFileNameChars) nameCommitted();
}

// The folder is checked only when recording is switched on. If the chooser is cancelled, returns
// an empty path or was not supplied, checked turns false and the rest still runs, so recorder and
// channels end up off and reload clears the check box.
void PropPageNavFileControl::recordClicked(bool checked) {
    std::string folder = recorder_.pendingSettings().folder;
    if (checked && !platform::isExistingFolder(folder)) {
        // A folder named but missing is an error, shown while the chooser is open; with none
        // chosen yet the chooser alone asks for one.
        if (!folder.empty()) {
            member(Status).text = "Error: Invalid Folder";
            // Written to the window now, since the chooser call comes next; the reload at the end
            // replaces this text.
            updateData(false);
        }
        const std::optional<std::string> chosen = chooseFolder_ ? chooseFolder_(folder) : std::nullopt;
        if (chosen && !chosen->empty()) folder = *chosen;
        else checked = false;
    }
    recorder_.changePending([&](NavFileSettings& s) {
        s.folder = folder;
        s.record = checked ? 1 : 0;
    });
    recorder_.applySettings();
    // Must come before reload, which reads the switch from the store; the other way round the
    // check box would go back to its old state.
    setChannelSwitches(checked);
    reload();
}

void PropPageNavFileControl::chooseFolder() {
    const std::string folder = recorder_.pendingSettings().folder;
    const std::optional<std::string> chosen = chooseFolder_ ? chooseFolder_(folder) : std::nullopt;
    if (!chosen || chosen->empty() || *chosen == folder) return;
    recorder_.changePending([&](NavFileSettings& s) { s.folder = *chosen; });
    recorder_.applySettings();
    reload();
}

void PropPageNavFileControl::nameCommitted() {
    const std::string name = member(FileName).text;
    // Enter and a full box can both commit the same name, so an unchanged one does not apply the
    // settings again.
    if (name == recorder_.pendingSettings().fileName) return;
    recorder_.changePending([&](NavFileSettings& s) { s.fileName = name; });
    recorder_.applySettings();
    reload();
}

void PropPageNavFileControl::setChannelSwitches(bool on) {
    for (int channel : {0, 1}) {
        store_.changeChannel(channel, [&](DisplayChannelSettings& c) {
            c.navFileEnable = on ? 1 : 0;
        });
    }
}

}  // namespace qv
