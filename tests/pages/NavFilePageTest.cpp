// The "Nav File" page offscreen over a recorder and a display settings of the test's own; the
// recorder's passes run here one at a time.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "display/store/DisplaySettings.h"
#include "display/window/ControlBarComposition.h"
#include "recording/navfile/NavFileRecorder.h"
#include "pages/ControlBarPageWidget.h"
#include "pages/PropPageNavFileControl.h"
#include "tests/support/ProgramBasics.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

using P = PropPageNavFileControl;

// Runs the page against a real recorder and display store, with the recorder's work done by hand.
// A click or a typed name changes the pending settings at once, but files are opened, and folder
// errors found, only in pass(). The label follows when refreshStatus() is called after that. The
// tests therefore go in the order: set pending settings, make(), operate the page, pass(),
// refreshStatus(), read the label.
class NavFilePageTest : public test::TempDirTest {
protected:
    // step() needs the queue started. A failure here is fatal in SetUp, so the test body does not
    // run at all.
    void SetUp() override { ASSERT_TRUE(recorder.queue().start()); }
    void make(int files = 2) {
        ControlPageArgs args;
        args.id = ControlPageId::NavFile;
        args.title = controlPageClass(ControlPageId::NavFile).tabTitle;
        args.navFileCount = files;
        page = std::make_unique<ControlBarPageWidget>(
            std::make_unique<P>(args, ControlPageContext{}, recorder, store,
                                [this](const std::string& current) {
                                    // Stands in for the folder dialog: it notes the folder it was
                                    // offered and returns the answer set by the test, where an
                                    // empty one means cancelled.
                                    asked.push_back(current);
                                    // The label is read while the dialog would be open, because
                                    // the text shown then may be gone by the time the click
                                    // returns. page is already set, as the chooser runs only on a
                                    // click.
                                    statusWhileAsked = label()->text().toStdString();
                                    return answer;
                                }),
            navFileLayout());
        page->resize(420, 140);
        page->show();
    }
    QCheckBox* check() const { return qobject_cast<QCheckBox*>(page->control(P::RecordNavFile)); }
    QLineEdit* name() const { return qobject_cast<QLineEdit*>(page->control(P::FileName)); }
    QLabel* label() const { return qobject_cast<QLabel*>(page->control(P::Status)); }
    void pass() { ASSERT_TRUE(recorder.step()); }

    test::ProgramBasics basics{tmp.file("settings.ini")};
    DisplaySettings store{basics.app, basics.general};
    // The clock is fixed at the zero time stamp, so a file without a typed name is called
    // 19700101000000 on every run.
    NavFileRecorder recorder{basics.app.profile(), [] { return TimeStamp{}; }};
    std::unique_ptr<ControlBarPageWidget> page;
    P& model() const { return static_cast<P&>(page->page()); }
    std::vector<std::string> asked;
    std::string statusWhileAsked;
    std::optional<std::string> answer;
};

TEST_F(NavFilePageTest, TheCheckBoxSwitchesRecordingAndBothChannels) {
    // Set before make(), so the page finds an existing folder when it is built and the click need
    // not ask for one.
    recorder.changePending([&](NavFileSettings& s) { s.folder = tmp.path().string(); });
    make();
    EXPECT_TRUE(recorder.pendingSettings().pagePresent);
    EXPECT_EQ(recorder.pendingSettings().fileCount, 2);
    const int32_t before0 = store.getChannel(0).changeCount, before1 = store.getChannel(1).changeCount;
    // Clicks near the left edge, on the box itself. The check box may be stretched wider than its
    // text, and a click in the middle could then miss it.
    QTest::mouseClick(check(), Qt::LeftButton, {}, QPoint(6, check()->height() / 2));
    EXPECT_TRUE(asked.empty()) << "the folder exists: no chooser";
    EXPECT_EQ(recorder.pendingSettings().record, 1);
    EXPECT_EQ(store.getChannel(0).navFileEnable, 1);
    EXPECT_EQ(store.getChannel(1).navFileEnable, 1);
    EXPECT_GT(store.getChannel(0).changeCount, before0);
    EXPECT_GT(store.getChannel(1).changeCount, before1);

    // The files open with the next pass; the page shows their names once refreshed.
    EXPECT_FALSE(model().refreshStatus()) << "nothing changed yet";
    pass();
    // The result tells whether the label was reloaded: true once after the pass, then false again
    // while nothing differs.
    EXPECT_TRUE(model().refreshStatus());
    EXPECT_FALSE(model().refreshStatus()) << "reloads only when something differs";
    const std::string base = tmp.path().string() + "/19700101000000";  // a path of this machine
    // Two files give two lines, one per channel; the second file's name has SB1 in place of SB.
    EXPECT_EQ(label()->text().toStdString(), base + ".SB.nav\n" + base + ".SB1.nav");

    // A name typed and committed: fresh names.
    name()->setFocus();
    // No selection is needed before typing, since no name was set and the box starts empty.
    QTest::keyClicks(name(), "line7");
    QTest::keyClick(name(), Qt::Key_Return);
    EXPECT_EQ(recorder.pendingSettings().fileName, "line7");
    pass();
    model().refreshStatus();
    // Shown as a path of this machine, one separator throughout.
    EXPECT_TRUE(label()->text().startsWith(QString::fromStdString(tmp.path().string() + "/line7.SB.nav")))
        << label()->text().toStdString();
    EXPECT_FALSE(label()->text().contains('\\')) << label()->text().toStdString();

    QTest::mouseClick(check(), Qt::LeftButton, {}, QPoint(6, check()->height() / 2));
    EXPECT_EQ(store.getChannel(0).navFileEnable, 0);
    EXPECT_EQ(store.getChannel(1).navFileEnable, 0);
    EXPECT_EQ(recorder.pendingSettings().record, 0);

    const QImage picture = page->grab().toImage();
    picture.save(QString::fromStdString((test::testOutputDir() / "navfile-page.png").string()));
    EXPECT_FALSE(picture.isNull());
}

TEST_F(NavFilePageTest, AMissingFolderOpensTheChooser) {
    recorder.changePending([&](NavFileSettings& s) { s.folder = tmp.path().string() + "/missing"; });
    make(1);
    // Cancelled: the box stays unchecked.
    QTest::mouseClick(check(), Qt::LeftButton, {}, QPoint(6, check()->height() / 2));
    // Fatal, because the next line reads the first entry.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], tmp.path().string() + "/missing");
    // The error is already on the label while the chooser is open, so the operator can see why it
    // came up.
    EXPECT_EQ(statusWhileAsked, "Error: Invalid Folder");
    EXPECT_FALSE(check()->isChecked());
    EXPECT_EQ(recorder.pendingSettings().record, 0);
    EXPECT_EQ(store.getChannel(0).navFileEnable, 0);

    // Chosen: the folder becomes the pending one and recording is on.
    answer = tmp.path().string();
    // The same click as before, now with an answer: the box stays ticked, the folder is stored and
    // recording starts.
    QTest::mouseClick(check(), Qt::LeftButton, {}, QPoint(6, check()->height() / 2));
    EXPECT_TRUE(check()->isChecked());
    EXPECT_EQ(recorder.pendingSettings().folder, tmp.path().string());
    EXPECT_EQ(recorder.pendingSettings().record, 1);

    // The folder button: another folder becomes the pending one.
    answer = tmp.path().string() + "/other";
    // The button takes the chosen folder without checking that it exists. This one does not, and
    // that comes out only in the next pass.
    QTest::mouseClick(page->control(P::ChooseFolder), Qt::LeftButton);
    EXPECT_EQ(recorder.pendingSettings().folder, tmp.path().string() + "/other");
    pass();
    model().refreshStatus();
    // The label always joins two lines; with one file the second is empty, which leaves the line
    // break at the end.
    EXPECT_EQ(label()->text().toStdString(), "Error: Invalid Folder\n");
}

TEST_F(NavFilePageTest, NoFolderChosenYetAsksForOneWithoutAnError) {
    make(1);
    QTest::mouseClick(check(), Qt::LeftButton, {}, QPoint(6, check()->height() / 2));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "");
    // A folder never chosen is not a mistake, so the chooser opens without the error text that a
    // folder set but missing gets.
    EXPECT_EQ(statusWhileAsked.find("Error"), std::string::npos) << statusWhileAsked;
    EXPECT_FALSE(check()->isChecked());
    EXPECT_EQ(label()->text().toStdString().find("Error"), std::string::npos) << "cancelled: nothing went wrong";
}

TEST_F(NavFilePageTest, StatusTextsAndToolTips) {
    struct Case {
        int32_t status;
        const char* text;
    };
    // A status of 0 shows the file name as it is. -202 and -204 share one text, so the label alone
    // cannot tell them apart.
    const Case cases[] = {{0, "C:\\Nav\\a.SB.nav"}, {-201, "Error: Invalid Folder"}, {-202, "Error: Nav File Error"},
                          {-203, "Error: Write Error"}, {-204, "Error: Nav File Error"}};
    for (const Case& c : cases) EXPECT_EQ(navFileStatusText(c.status, "C:\\Nav\\a.SB.nav"), c.text) << c.status;
    // Needed only for the controls below; the status texts above come from a free function and
    // need no page.
    make();
    EXPECT_EQ(check()->toolTip(), "Record Nav File when checked");
    EXPECT_EQ(name()->toolTip(), "File name for nav files");
    EXPECT_EQ(page->control(P::ChooseFolder)->toolTip(), "Select Folder dialog for nav files");
    EXPECT_EQ(P::toolTip(1000), "missing toolTip: 1000");
    EXPECT_EQ(check()->text(), "Record Nav File");
    EXPECT_EQ(controlPageClass(ControlPageId::NavFile).tabTitle, "Nav File");
}

}  // namespace
}  // namespace qv
