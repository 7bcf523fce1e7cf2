#pragma once
// One page of the control bar in its window, offscreen, on the sonar records in memory: the
// application of a system type, the Disk page's transport counting its buttons, a survey store,
// the system information in force, the display channel records and the storage control. Controls are worked by id as the operator works them.
// Header-only; the test links pages_ui and ui_testmain.

#include <QCheckBox>
#include <array>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <cstring>
#include <memory>
#include <string>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "core/app/COkarn2App.h"
#include "core/clock/ProgramClock.h"
#include "core/clock/TimeSync.h"
#include "core/clock/TimeSyncSettings.h"
#include "core/settings/BathyBinningSettings.h"
#include "core/settings/GeneralSettings.h"
#include "core/settings/StorageIF.h"
#include "display/store/DisplaySettings.h"
#include "display/sysinfo/SystemInfoStore.h"
#include "display/window/ControlBarComposition.h"
#include "pages/ControlBarPageWidget.h"
#include "pages/PageServices.h"
#include "tests/pages/PageFakes.h"
#include "tests/support/TempDir.h"
#include "ui/StepArrows.h"
#include "ui/ValueBox.h"

namespace qv::test {

class PageHarness {
public:
    // profile: the settings file the stores read and write (empty: one in a folder of the
    // harness's own).
    explicit PageHarness(int systemType, const std::string& profile = {}) {
        app.setProfileName(profile.empty() ? folder_.file("settings.ini") : profile);
        app.systemType = SystemType{systemType};
        link.attach(&disk);
        systemInfo.start();
    }

    PageServices services() {
        return PageServices{.app = &app,
                            .sonar = &sonar,
                            .surveys = &surveys,
                            .systemInfo = &systemInfo,
                            .disk = &link,
                            .displaySettings = &displaySettings,
                            .storage = &storage,
                            .binning = &binning,
                            .multipingMode = [this] { return multipingMode; },
                            .pulsesInWater = [this] { return pulsesInWater; },
                            .requeryPulseCalibration = [this] { ++calibrationQueries; },
                            .pingPeriodMs = [this](int slot) {
                                return slot >= 0 && slot < 2 ? pingPeriods[static_cast<size_t>(slot)] : 0.0f;
                            },
                            .general = &general};
    }
    static ControlPageArgs argsOf(ControlPageId id) {
        ControlPageArgs a;
        a.id = id;
        a.title = controlPageClass(id).tabTitle;
        return a;
    }
    // Makes the page in its window and shows it.
    template <class Page>
    ControlBarPageWidget& make(ControlPageId id, const ui::FormLayout& layout, ControlPageContext context = {}) {
        widget = std::make_unique<ControlBarPageWidget>(std::make_unique<Page>(argsOf(id), context, services()), layout);
        widget->show();
        return *widget;
    }
    // The sonar in force describes itself as this sonar type.
    void setSonarType(uint32_t sonarType) {
        SonarMessagePtr m = makeMessage(SystemInfoMessage, 64, CommandReply);
        std::memcpy(m->body().data(), &sonarType, 4);
        systemInfo.storeLive(*m);
    }

    QWidget* control(int id) const { return widget->control(id); }
    ui::ValueBox* box(int id) const { return qobject_cast<ui::ValueBox*>(control(id)); }
    QCheckBox* check(int id) const { return qobject_cast<QCheckBox*>(control(id)); }
    QRadioButton* radio(int id) const { return qobject_cast<QRadioButton*>(control(id)); }
    QComboBox* list(int id) const { return qobject_cast<QComboBox*>(control(id)); }
    QString text(int id) const {
        if (auto* b = box(id)) return b->text();
        if (auto* g = qobject_cast<QGroupBox*>(control(id))) return g->title();
        if (auto* l = qobject_cast<QLabel*>(control(id))) return l->text();
        if (auto* c = qobject_cast<QAbstractButton*>(control(id))) return c->text();
        return {};
    }
    bool enabled(int id) const { return control(id)->isEnabled(); }

    // Typed into the box, not committed.
    void type(int id, const char* text) {
        box(id)->setFocus();
        box(id)->selectAll();
        QTest::keyClicks(box(id), QString::fromLatin1(text));
    }
    // Typed and committed with Enter.
    void enter(int id, const char* text) {
        type(id, text);
        QTest::keyClick(box(id), Qt::Key_Return);
    }
    void up(int spin) { qobject_cast<ui::StepArrows*>(control(spin))->upArrow()->click(); }
    void down(int spin) { qobject_cast<ui::StepArrows*>(control(spin))->downArrow()->click(); }
    void click(int id) { qobject_cast<QAbstractButton*>(control(id))->click(); }
    void choose(int id, int item) {
        list(id)->setCurrentIndex(item);
        emit list(id)->activated(item);
    }
    void refresh() { widget->refresh(); }
    // The display channel record, and a change of it as another writer makes it.
    DisplayChannelSettings channel(int ch) const { return displaySettings.getChannel(ch); }
    template <class F>
    void setChannel(int ch, F&& write) {
        displaySettings.changeChannel(ch, [&](DisplayChannelSettings& c) { write(c); });
    }

private:
    TempDir folder_;

public:
    COkarn2App app;
    ProgramClock clock;
    TimeSyncSettings timeSyncSettings;
    TimeSync timeSync{clock, [this] { return timeSyncSettings.source(); }};
    GeneralSettings general{app, &timeSync, &timeSyncSettings};
    DisplaySettings displaySettings{app, general};
    StorageIF storage{app};
    BathyBinningSettings binning{app};
    MemorySonar sonar;
    CountingTransport disk;
    DiskPageLink link;
    FakeSurveys surveys;
    SystemInfoStore systemInfo{nullptr, nullptr};
    std::unique_ptr<ControlBarPageWidget> widget;
    // The multi-ping controller, the multi-pulse calibration and the status of the sub-bottom
    // channels' pings as the sub-bottom pages see them.
    int multipingMode = 0;
    int32_t pulsesInWater = 0;
    int calibrationQueries = 0;
    std::array<float, 2> pingPeriods{};
};

}  // namespace qv::test
