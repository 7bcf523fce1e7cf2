// The frame of the modeless configuration dialogs: a refresh fills the lists once, reloads
// only when a watched value moved and shows pending members; the handlers run between the
// two data exchanges; Done, Escape and the close box end the window alike.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

#include "ui/FormLayout.h"
#include "ui/FormModel.h"
#include "ui/ModelessConfigDialog.h"
#include "ui/ValueBox.h"

namespace qv::ui {
namespace {

class Owner final : public ChildWindowOwner {
public:
    void childWindowDone(ChildWindow&) override { ++done; }
    int done = 0;
};

// A dialog with one box, one check box, a radio pair and a list over plain members.
class SampleModel final : public FormModel {
public:
    SampleModel() {
        addIntegerBox(10, 0).min = 0;
        member(10).max = 99;
        addControl(11, ControlKind::Check, "Check");
        addControl(12, ControlKind::Radio, "A");
        addControl(13, ControlKind::Radio, "B");
        addList(14);
        bindText(10, text);
        bindState(11, checked);
        bindChoice({12, 13}, choice);
        setToolTips(kToolTips);
    }
    void loadSettings() override {
        ++loads;
        text = std::to_string(stored);
        pushPending_ = true;
    }

    bool watchedMoved = false;
    int fills = 0;
    int loads = 0;
    std::string text;
    std::string seenText;
    int stored = 5;
    int checked = 0;
    int checkedSeen = -1;
    int choice = -1;
    int choiceSeen = -1;
    int listSeen = -1;

private:
    static constexpr ToolTipText kToolTips[] = {{10, "A number [0 - 99]"}};
    bool storedValuesChanged() const override { return watchedMoved; }
    void fillLists() override {
        ++fills;
        member(14).items = {"one", "two"};
        member(14).itemCodes = {1, 2};
    }
    void onCommitBox(int, std::optional<double> v) override {
        seenText = text;  // the typed text, taken before the handler runs
        if (v) stored = static_cast<int>(*v);
        text = std::to_string(stored);
    }
    void onClick(int id) override {
        if (id == 11) checkedSeen = checked;
        else choiceSeen = choice;
    }
    void onSelectItem(int, int index) override { listSeen = member(14).itemCodes.at(static_cast<size_t>(index)); }
    void onDone() override {
        ++dones;
        storedAtDone = stored;
    }

public:
    int dones = 0;
    int storedAtDone = -1;
};

const FormLayout& sampleLayout() {
    static const FormLayout kLayout{{{0, {}, {{{10, {}}, {11, {}}}, {{12, {}}, {13, {}}}, {{14, {}}}}}}, true};
    return kLayout;
}

// The sample model in the dialog frame.
class SampleDialog final : public ModelessConfigDialog {
public:
    SampleDialog() : ModelessConfigDialog(std::make_unique<SampleModel>(), sampleLayout(), {"Sample", "sample"}) {}
    SampleModel& m() const { return static_cast<SampleModel&>(model()); }
};

TEST(ModelessConfigDialog, RefreshFillsListsOnceReloadsOnChangeAndPushesPending) {
    SampleDialog d;
    d.show();
    d.refresh();
    d.refresh();
    EXPECT_EQ(d.m().fills, 1);
    EXPECT_EQ(qobject_cast<QComboBox*>(d.control(14))->count(), 2);
    EXPECT_EQ(d.m().loads, 0);
    EXPECT_FALSE(d.pushPending());

    d.m().stored = 42;
    d.refresh();
    EXPECT_EQ(d.m().loads, 0) << "nothing watched moved";
    d.m().watchedMoved = true;
    d.refresh();
    EXPECT_EQ(d.m().loads, 1);
    EXPECT_EQ(qobject_cast<ValueBox*>(d.control(10))->text(), "42");
    EXPECT_FALSE(d.pushPending());

    // A reload without a refresh shows nothing until the next refresh.
    d.m().watchedMoved = false;
    d.m().stored = 7;
    d.loadControls();
    EXPECT_TRUE(d.pushPending());
    EXPECT_EQ(qobject_cast<ValueBox*>(d.control(10))->text(), "42");
    d.refresh();
    EXPECT_EQ(qobject_cast<ValueBox*>(d.control(10))->text(), "7");
}

TEST(ModelessConfigDialog, HandlersRunBetweenTheDataExchanges) {
    SampleDialog d;
    d.show();
    auto* box = qobject_cast<ValueBox*>(d.control(10));
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "120");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(d.m().seenText, "120");
    EXPECT_EQ(d.m().stored, 99) << "clamped to the box's range";
    EXPECT_EQ(box->text(), "99");

    QTest::mouseClick(qobject_cast<QCheckBox*>(d.control(11)), Qt::LeftButton);
    EXPECT_EQ(d.m().checkedSeen, 1);
    QTest::mouseClick(qobject_cast<QRadioButton*>(d.control(13)), Qt::LeftButton);
    EXPECT_EQ(d.m().choiceSeen, 1);
    // A member naming no button leaves the group as it was.
    d.m().choice = 7;
    d.updateData(false);
    EXPECT_TRUE(qobject_cast<QRadioButton*>(d.control(13))->isChecked());

    d.refresh();
    qobject_cast<QComboBox*>(d.control(14))->activated(1);
    EXPECT_EQ(d.m().listSeen, 2);
}

// However the window is closed, the value still being typed is committed, the model's "Done"
// runs once after it, the owner is told and the window hides.
TEST(ModelessConfigDialog, DoneEscapeAndTheCloseBoxEndTheWindowAlike) {
    const struct {
        const char* name;
        std::function<void(SampleDialog&)> end;
    } endings[] = {
        {"Done", [](SampleDialog& d) { qobject_cast<QPushButton*>(d.control(1))->click(); }},
        {"Escape", [](SampleDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", [](SampleDialog& d) { d.close(); }},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        Owner owner;
        SampleDialog d;
        d.setOwner(&owner);
        d.show();
        EXPECT_FALSE(d.hasCloseBox()) << "a window with \"Done\" is ended by it";
        auto* box = qobject_cast<ValueBox*>(d.control(10));
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, "17");
        ASSERT_EQ(d.m().stored, 5) << "typed, not yet committed";
        ending.end(d);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(owner.done, 1);
        EXPECT_EQ(d.m().dones, 1);
        EXPECT_EQ(d.m().storedAtDone, 17) << "the typed value is committed before \"Done\" acts";
    }
}

// A window without "Done" is ended by its close box.
TEST(ModelessConfigDialog, AWindowWithoutDoneHasACloseBox) {
    ModelessConfigDialog d(std::make_unique<SampleModel>(), sampleLayout(), {"Sample", "sample", ""});
    EXPECT_EQ(d.control(1), nullptr);
    EXPECT_TRUE(d.hasCloseBox());
    Owner owner;
    d.setOwner(&owner);
    d.show();
    d.close();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(owner.done, 1);
}

TEST(ModelessConfigDialog, ControlsCarryTheirIdsAndToolTips) {
    SampleDialog d;
    EXPECT_EQ(d.control(1)->toolTip(), "Close this dialog");
    EXPECT_EQ(d.control(10)->toolTip(), "A number [0 - 99]");
    EXPECT_EQ(d.control(10)->property("controlId").toInt(), 10);
    EXPECT_EQ(d.control(10)->objectName(), "10");
    EXPECT_EQ(d.toolTipText(0), std::nullopt);
    EXPECT_EQ(d.control(99), nullptr);
}

}  // namespace
}  // namespace qv::ui
