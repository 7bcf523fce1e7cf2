// The main frame's window tables agree with one another: every child-window row is opened by
// a command of the command table (or by the part of the program that owns it), that command
// has a menu item on a model it opens the row for, and the periodic and Load Configuration
// passes visit the row as its row of the table says.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "core/app/SystemTypeTable.h"
#include "mainframe/ChildWindowTable.h"
#include "mainframe/CommandIds.h"
#include "mainframe/MenuTable.h"
#include "mainframe/SonarModelWindows.h"
#include "mainframe/WindowCommandTable.h"

namespace qv {
namespace {

// The rows no command of the table opens: the sonar health evaluation opens the diagnostic and
// warning windows (and answers "&Diagnostic Information" itself), the image capture commands
// open the capture window of their channel.
constexpr ChildRow kOpenedByOwners[] = {ChildRow::DiagnosticInfoHalvern, ChildRow::DiagnosticInfoSonar,
                                        ChildRow::FishOutOfWater,        ChildRow::SoundVelocityWarning,
                                        ChildRow::RollWarning,           ChildRow::ConfigImageCapture};
// The window commands no menu carries (the windows are opened by another window or restored
// with the saved layout).
constexpr int kWithoutMenuItem[] = {cmd::kNavigationSources, cmd::kAngleUncertaintyDisplay};

bool contains(std::span<const ChildRow> rows, ChildRow row) {
    return std::ranges::find(rows, row) != rows.end();
}

std::vector<SystemType> admittedTypes() {
    std::vector<SystemType> types;
    for (int number = 0; number < kSystemTypeCount; ++number) {
        const AdmissionDecision decision = admitSystemType(SystemType{number});
        if (decision.admitted && decision.systemType == SystemType{number}) types.push_back(SystemType{number});
    }
    return types;
}

bool carries(const std::vector<MenuNode>& items, int id) {
    return std::ranges::any_of(items, [id](const MenuNode& n) { return n.id == id || carries(n.children, id); });
}

bool menuCarries(SystemType type, int id) {
    const std::vector<MenuSpec> bar = menuBarFor(systemTypeRow(type).frameResource);
    return std::ranges::any_of(bar, [id](const MenuSpec& m) { return carries(m.items, id); });
}

// Each row: whether a command opens it on some admitted model, and whether one of those
// commands is in that model's menus (or has no menu item at all).
struct Reach {
    bool opened = false;
    bool inMenu = false;
};

std::map<ChildRow, Reach> reachOfRows() {
    std::map<ChildRow, Reach> reach;
    for (const SystemType type : admittedTypes()) {
        for (const bool expanded : {false, true}) {
            const WindowChoice choice{.systemType = type, .expandedSerialOptions = expanded};
            for (const WindowCommand& c : windowCommands()) {
                if (!c.row) continue;
                const std::optional<ChildRow> row = c.row(choice);
                if (!row) continue;
                Reach& r = reach[*row];
                r.opened = true;
                r.inMenu = r.inMenu || std::ranges::find(kWithoutMenuItem, c.id) != std::end(kWithoutMenuItem) ||
                           menuCarries(type, c.id);
            }
        }
    }
    return reach;
}

TEST(WindowTable, EveryRowIsOpenedByACommandInTheMenusOrByItsOwner) {
    const std::map<ChildRow, Reach> reach = reachOfRows();
    for (const ChildRowSpec& spec : childRowSpecs()) {
        SCOPED_TRACE(spec.className);
        const auto r = reach.find(spec.row);
        const bool byCommand = r != reach.end() && r->second.opened;
        EXPECT_NE(byCommand, contains(kOpenedByOwners, spec.row)) << "a command or the owner, not both";
        if (byCommand) {
            EXPECT_TRUE(r->second.inMenu) << "no model whose command opens it has the menu item";
        }
    }
}

// A command that opens a row is in the menus of a model it opens a row for.
TEST(WindowTable, EveryWindowCommandHasAMenuItemWhereItOpensAWindow) {
    for (const WindowCommand& c : windowCommands()) {
        if (!c.row || std::ranges::find(kWithoutMenuItem, c.id) != std::end(kWithoutMenuItem)) continue;
        const std::vector<SystemType> types = admittedTypes();
        EXPECT_TRUE(std::ranges::any_of(types, [&c](SystemType type) {
            return c.row({.systemType = type}) && menuCarries(type, c.id);
        })) << c.id;
    }
}

// How often each pass lists a row, and that each listing applies the row's rule.
void countListed(std::span<const ChildPassStep> steps, ChildRule ChildRowSpec::*rule, std::map<ChildRow, int>& listed) {
    for (const ChildPassStep& step : steps) {
        std::vector<ChildRow> rows(step.rows.begin(), step.rows.end());
        if (step.selection == ChildPassStep::ImageCaptures) rows.push_back(ChildRow::ConfigImageCapture);
        for (const ChildRow row : rows) {
            EXPECT_EQ(step.rule, childRowSpec(row).*rule) << childRowSpec(row).className;
            ++listed[row];
        }
    }
}

TEST(WindowTable, PassesVisitEachRowOnceWithItsRule) {
    // The periodic update: its own steps, the model's windows of its printer row, and the
    // capture windows it refreshes with the toolbar values.
    std::map<ChildRow, int> periodic;
    countListed(periodicChildPass(), &ChildRowSpec::perTick, periodic);
    std::set<ChildRow> byModel;
    for (int set = 0; set <= static_cast<int>(SonarModelWindowSet::AUV); ++set) {
        std::map<ChildRow, int> listed;
        countListed(sonarModelWindowSteps({.windows = static_cast<SonarModelWindowSet>(set)}), &ChildRowSpec::perTick,
                    listed);
        for (const auto& [row, count] : listed) {
            EXPECT_EQ(count, 1) << childRowSpec(row).className << " twice in set " << set;
            byModel.insert(row);
        }
    }
    std::map<ChildRow, int> afterLoad;
    countListed(loadConfigurationChildPass(), &ChildRowSpec::afterLoad, afterLoad);

    for (const ChildRowSpec& spec : childRowSpecs()) {
        SCOPED_TRACE(spec.className);
        const int steps = periodic[spec.row];
        EXPECT_LE(steps, 1);
        EXPECT_FALSE(steps > 0 && byModel.contains(spec.row)) << "visited twice per tick";
        const bool captured = spec.row == ChildRow::ConfigImageCapture;
        EXPECT_EQ(steps > 0 || byModel.contains(spec.row) || captured, spec.perTick != ChildRule::None);
        EXPECT_EQ(afterLoad[spec.row], spec.afterLoad != ChildRule::None ? 1 : 0);
    }
}

}  // namespace
}  // namespace qv
