// The palette lists of the display pages: filled at the first activation with at most 30 of
// the working folder's palette files, preselecting the display's palette by its exact name,
// and a choice reaching the display's views through the document.

#include <gtest/gtest.h>

#include <QComboBox>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "display/document/CSubBottomData.h"
#include "pages/PaletteFiles.h"
#include "tests/display/document/DocumentFakes.h"
#include "tests/pages/PageHarness.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

// A page with a palette list for side-scan display 3 and one for sub-bottom display 1.
class PalettePage final : public ControlBarPage {
public:
    static constexpr int SideScanList = 1001;
    static constexpr int SubBottomList = 1002;
    // The braces name the display: the flag tells sub-bottom from side-scan, the number is the
    // display's index. No list is filled here; that waits for the first activation.
    PalettePage(const ControlPageArgs& args, const ControlPageContext& context, const PageServices&)
        : ControlBarPage(args, context) {
        addPaletteList(SideScanList, {false, 3});
        addPaletteList(SubBottomList, {true, 1});
    }
    // Nothing to do per tick, since the lists are filled on activation and keep their content.
    void refresh() override {}
};

// The layout is returned by reference, so it is kept in a static that outlives each page built
// from it.
const ui::FormLayout& paletteLayout() {
    static const ui::FormLayout kLayout{{{0, {}, {{{PalettePage::SideScanList, {}}, {PalettePage::SubBottomList, {}}}}}}};
    return kLayout;
}

class PaletteListTest : public test::TempDirTest {
protected:
    // The palettes are looked for under the working folder, so each test moves into its own
    // temporary folder. The old path is saved first for TearDown.
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(tmp.path());
    }
    void TearDown() override {
        // h is declared before document and would by itself be destroyed after it, leaving the
        // page with a dangling document pointer for a while; hence the explicit reset.
        h.widget.reset();  // before the document it chooses palettes in
        // The working folder belongs to the whole process, so later tests would inherit it if it
        // were not put back.
        std::filesystem::current_path(previous_);
    }

    // Palette files p00.okl .. p<n-1>.okl, written in reverse so that no order comes for free.
    void writePalettes(int n) {
        std::filesystem::create_directories(tmp.path() / "palettes");
        for (int i = n - 1; i >= 0; --i) {
            char name[32];
            // Two padded digits make name order equal number order, so p07 sorts to index 7.
            std::snprintf(name, sizeof name, "palettes/p%02d.okl", i);
            tmp.write(name, "palette");
        }
    }
    QComboBox* list(int id) { return h.list(id); }
    std::vector<std::string> items(int id) {
        std::vector<std::string> out;
        for (int i = 0; i < list(id)->count(); ++i) out.push_back(list(id)->itemText(i).toStdString());
        return out;
    }
    // Builds the page without showing it, unlike the harness's own make, so a test can set
    // palettes or look at the lists before the first activation.
    void make() {
        h.widget = std::make_unique<ControlBarPageWidget>(
            std::make_unique<PalettePage>(test::PageHarness::argsOf(ControlPageId::Format),
                                          ControlPageContext{.document = &document}, h.services()),
            paletteLayout());
    }

    test::PageHarness h{4, tmp.file("settings.ini")};
    test::CallLog log;
    test::ViewBank bank{log};
    // The document tells its views about palette changes through the bank's table, and those views
    // write to log, so both must be declared ahead of it.
    CSubBottomData document{bank.table, DocumentSetup{h.displaySettings, h.general, h.app.profile(), SystemType{4}, 0, {}}};

private:
    std::filesystem::path previous_;
};

// Of the 35 files p00 to p34 the lists keep the first 30 by name, ending at p29. The text file
// takes none of those places. A palette in force that is not listed leaves the list without a
// selection, index -1.
TEST_F(PaletteListTest, ThirtyNamesInAStableOrderFilledAtTheFirstActivationOnly) {
    writePalettes(35);
    tmp.write("palettes/notes.txt", "not a palette");
    document.setSideScanPalette(3, "p07.okl");
    document.setSubBottomPalette(1, "p30.okl");  // the 31st: not listed
    make();
    EXPECT_EQ(list(PalettePage::SideScanList)->count(), 0) << "nothing before the first activation";
    h.widget->show();
    const std::vector<std::string> names = items(PalettePage::SideScanList);
    ASSERT_EQ(names.size(), kMaxPaletteFiles);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(names.front(), "p00.okl");
    EXPECT_EQ(names.back(), "p29.okl");
    EXPECT_EQ(items(PalettePage::SubBottomList), names);
    EXPECT_EQ(list(PalettePage::SideScanList)->currentIndex(), 7);
    EXPECT_EQ(list(PalettePage::SideScanList)->itemData(7).toInt(), 7);
    EXPECT_EQ(list(PalettePage::SubBottomList)->currentIndex(), -1);

    // Kept: a palette added later is not offered.
    tmp.write("palettes/a-new.okl", "palette");
    h.widget->hide();
    h.widget->show();
    EXPECT_EQ(items(PalettePage::SideScanList), names);
}

// Matching by exact name leaves P01.OKL unselected, while p01.okl selects index 1 of p00, p01 and
// p02.
TEST_F(PaletteListTest, ANameDifferingOnlyInLetterCaseIsNotPreselected) {
    writePalettes(3);
    document.setSideScanPalette(3, "P01.OKL");
    document.setSubBottomPalette(1, "p01.okl");
    make();
    h.widget->show();
    EXPECT_EQ(list(PalettePage::SideScanList)->currentIndex(), -1);
    EXPECT_EQ(list(PalettePage::SubBottomList)->currentIndex(), 1);
}

TEST_F(PaletteListTest, ChoosingAPaletteReachesTheViewsOfThatDisplay) {
    writePalettes(3);
    make();
    h.widget->show();
    // Drops what the setup and the first activation logged, so the log holds only the effect of
    // the choice.
    log.clear();
    h.choose(PalettePage::SideScanList, 2);
    EXPECT_EQ(document.sideScanPalette(3), "p02.okl");
    // One choice reaches both views of side-scan display 3 and no view of another display.
    EXPECT_EQ(test::joined(log), "W3p:pal=p02.okl W3s:pal=p02.okl");
    log.clear();
    h.choose(PalettePage::SubBottomList, 0);
    EXPECT_EQ(document.subBottomPalette(1), "p00.okl");
    EXPECT_EQ(test::joined(log), "sbW1:pal=p00.okl");
}

TEST_F(PaletteListTest, WithoutPaletteFilesTheListsStayEmpty) {
    const std::string inForce = document.sideScanPalette(3);
    make();
    h.widget->show();
    EXPECT_EQ(list(PalettePage::SideScanList)->count(), 0);
    log.clear();
    // The list is empty, so setting its index has no effect, yet the harness still emits
    // activated(0). The page thus gets an index without an item and must leave the document's
    // palette as it was.
    h.choose(PalettePage::SideScanList, 0);
    EXPECT_EQ(document.sideScanPalette(3), inForce) << "nothing to choose";
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace qv
