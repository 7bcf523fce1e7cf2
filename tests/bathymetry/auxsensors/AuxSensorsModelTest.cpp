/*
 * Checks the auxiliary sensor dialog from its row table up to its use beside a second thread. The
 * table tests cover control ids, the conversion between entry values and combo items, and the
 * statistics texts. The dialog tests then follow both directions: a chosen item is written through
 * the selection interface, while refresh() brings back selections and the latest statistics from
 * the shared status record. The last test feeds that record through the bus preprocessor from
 * another thread while the dialog reads it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <set>
#include <thread>

#include "bathymetry/auxsensors/AuxSensorRows.h"
#include "bathymetry/auxsensors/SituationDisplaysAndOptions.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "core/preprocess/BusPreprocessor.h"
#include "core/preprocess/EngineStatusRecords.h"

namespace qv {
namespace {

using auxsensors::Choices;

// Stands in for the stored selection. Each setAuxEntry raises the count, even for an unchanged
// value. The fields are public so that a test can change an entry with or without moving the
// count. Nothing is locked, so one thread alone may use it.
class FakeSelection : public AuxSelectionAccess {
public:
    AuxSensorSelection getAuxSelection() const override { return selection; }
    void setAuxEntry(AuxEntry entry, int32_t value) override {
        selection[entry] = value;
        ++count;
    }
    int32_t getAuxChangeCount() const override { return count; }
    AuxSensorSelection selection{};
    int32_t count = 0;
};

// Copies the leading bytes of the structure as they lie in memory, so its layout has to be that of
// the message body.
std::array<uint8_t, kEngineSensorStatusBodySize> bodyOf(const EngineSensorStatistics& statistics) {
    std::array<uint8_t, kEngineSensorStatusBodySize> body{};
    std::memcpy(body.data(), &statistics, body.size());
    return body;
}

TEST(AuxSensorRowsTest, TableHoldsEveryRowOnceWithItsChoices) {
    std::set<int> ids;
    std::set<int> entries;
    for (const auto& row : auxsensors::rows()) {
        for (int id : {row.combo, row.totalText, row.notProcessedText, row.rateText}) {
            // Zero means the row has no such control. Without this check the second zero would
            // fail as a duplicate.
            if (id) {
                // Combos and texts share one set, so an id used for both is caught too.
                EXPECT_TRUE(ids.insert(id).second) << id;
            }
        }
        EXPECT_TRUE(entries.insert(row.entry).second) << row.label;
    }
    EXPECT_EQ(ids.size(), 21u + 66u);  // 21 combos, 66 texts
    const auto& source = auxsensors::comboItems(Choices::Source);
    // Item 0 is value 0, item 1 is value 256, and COM ports follow from item 2, so port n sits at
    // item n + 1 and COM255 is the last, item 256.
    ASSERT_EQ(source.texts.size(), 257u);
    EXPECT_EQ(source.texts[2], "COM1");
    EXPECT_EQ(source.texts[256], "COM255");
    EXPECT_EQ(source.values[256], 255);
    EXPECT_EQ(auxsensors::rowOfCombo(1501)->entry, AuxGGA);
    EXPECT_EQ(auxsensors::rowOfCombo(1572)->entry, AuxComprehensive);
    // Zero marks an absent control in the table, so looking it up must not find a row.
    EXPECT_EQ(auxsensors::rowOfCombo(0), nullptr);
}

TEST(AuxSensorRowsTest, EntryValuesSelectItemsAndItemsGiveValues) {
    // A value without an item gives no item rather than the nearest one. The two kinds differ at
    // -1: a source shows item 0, as for value 0, while an off/on choice shows nothing.
    struct Case {
        Choices choices;
        int32_t value;
        std::optional<int> item;
    } cases[] = {
        {Choices::OffOn, 0, 0},       {Choices::OffOn, 1, 1},      {Choices::OffOn, 2, std::nullopt},
        {Choices::OffOn, -1, std::nullopt}, {Choices::Source, 0, 0}, {Choices::Source, 256, 1},
        {Choices::Source, 1, 2},      {Choices::Source, 255, 256}, {Choices::Source, -1, 0},
        {Choices::Source, 300, std::nullopt}, {Choices::Source, -2, std::nullopt},
        {Choices::Source, 257, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(auxsensors::itemOfValue(c.choices, c.value), c.item) << c.value;

    struct Back {
        Choices choices;
        int item;
        std::optional<int32_t> value;
    } backs[] = {
        {Choices::OffOn, 0, 0},   {Choices::OffOn, 1, 1},     {Choices::OffOn, 2, std::nullopt},
        {Choices::OffOn, -1, std::nullopt}, {Choices::Source, 1, 256}, {Choices::Source, 4, 3},
        {Choices::Source, 256, 255}, {Choices::Source, 257, std::nullopt}, {Choices::None, 0, std::nullopt},
    };
    for (const Back& b : backs) EXPECT_EQ(auxsensors::valueOfItem(b.choices, b.item), b.value) << b.item;
}

TEST(AuxSensorRowsTest, StatisticsTextsFollowTheirSlots) {
    EngineSensorStatistics statistics;
    // The slot holds total, not processed and rate, in that order, and they come out as texts
    // 1527, 1528 and 1529.
    statistics.sources[5] = {12, 3, 4.5f};   // GGA
    statistics.sources[4] = {7, 1, 2.0f};    // NMEA: no rate shown
    statistics.sources[19] = {999999999, 0, 0};  // Comprehensive
    std::map<int, std::string> texts;
    // Keyed by id, so the size check below also fails if two texts share an id.
    for (auto& t : auxsensors::statisticsTexts(statistics)) texts[t.id] = t.text;
    ASSERT_EQ(texts.size(), 66u);
    EXPECT_EQ(texts[1527], "12");
    EXPECT_EQ(texts[1528], "3");
    // The rate has two decimals, padded to five characters. A rate of zero reads "---", and a row
    // without a rate stays empty even though its slot holds 2.0.
    EXPECT_EQ(texts[1529], " 4.50");
    EXPECT_EQ(texts[1524], "7");
    EXPECT_EQ(texts[1525], "1");
    EXPECT_EQ(texts[1526], "");
    EXPECT_EQ(texts[1573], "999999999");
    EXPECT_EQ(texts[1575], "---");
    EXPECT_EQ(texts[1515], "0");
}

class AuxSensorsDialogTest : public ::testing::Test {
protected:
    FakeSelection selection;
    EngineStatusRecords status;
    SituationDisplaysAndOptions dialog{selection, status};

    // The index of the selected item, not the entry's value; -1 when nothing is selected.
    int shown(int combo) const { return dialog.find(combo)->value; }
};

TEST_F(AuxSensorsDialogTest, ChoicesWriteTheirEntryEveryTime) {
    dialog.refresh();
    struct Case {
        int combo;
        int item;
        AuxEntry entry;
        int32_t value;
    } cases[] = {
        {1501, 4, AuxGGA, 3},      // "COM3"
        {1501, 1, AuxGGA, 256},    // "ANY"
        {1514, 0, AuxHeavea, 0},   // "OFF"
        {1497, 1, AuxPitchRoll, 1},
        {1572, 1, AuxComprehensive, 1},
        {1497, 0, AuxPitchRoll, 0},
        {1497, 0, AuxPitchRoll, 0},  // unchanged: written again
    };
    for (const Case& c : cases) {
        const int32_t before = selection.count;
        dialog.selectItem(c.combo, c.item);
        EXPECT_EQ(selection.selection[c.entry], c.value) << c.combo;
        EXPECT_EQ(selection.count, before + 1) << c.combo;
    }
    // No selection writes nothing.
    dialog.selectItem(1501, -1);
    // The seven cases wrote once each, the repeated one included, and the call with -1 added
    // nothing.
    EXPECT_EQ(selection.count, 7);
}

TEST_F(AuxSensorsDialogTest, CombosShowTheSelectionAndFollowChangesMadeElsewhere) {
    // Set directly, so the count stays 0: the first refresh has to load the combos although no
    // change was counted.
    selection.selection[AuxGGA] = 300;
    selection.selection[AuxPressure] = 2;
    selection.selection[AuxGLL] = -1;
    selection.selection[AuxRMC] = 1;
    selection.selection[AuxHDT] = 256;
    selection.selection[AuxAltitude] = 1;
    dialog.refresh();
    EXPECT_TRUE(dialog.selectionsLoaded());
    EXPECT_EQ(dialog.find(1501)->items.size(), 257u);
    EXPECT_EQ(dialog.find(1497)->items, (std::vector<std::string>{"OFF", "ON"}));
    // Neither 300 for a source nor 2 for an off/on choice has an item, so both combos show no
    // selection. The lines below show -1 as item 0, port 1 as item 2 and 256 as item 1.
    EXPECT_EQ(shown(1501), -1);
    EXPECT_EQ(shown(1498), -1);
    EXPECT_EQ(shown(1502), 0);
    EXPECT_EQ(shown(1504), 2);
    EXPECT_EQ(shown(1506), 1);
    EXPECT_EQ(shown(1499), 1);

    // A settings file loaded: the selection and its count move.
    selection.selection[AuxGGA] = 3;
    // The moved count is what tells refresh() to read the entries again; value 3 then shows as
    // item 4.
    ++selection.count;
    dialog.refresh();
    EXPECT_EQ(shown(1501), 4);

    // Load Configuration reloads even when the count did not move.
    selection.selection[AuxGGA] = 0;
    dialog.loadSettings();
    EXPECT_EQ(shown(1501), 0);
}

TEST_F(AuxSensorsDialogTest, TextsShowTheLatestStatisticsAtRefresh) {
    dialog.refresh();
    EXPECT_EQ(dialog.find(1527)->text, "0");
    EXPECT_EQ(dialog.find(1529)->text, "---");
    EngineSensorStatistics statistics;
    statistics.sources[5] = {40, 2, 4.5f};
    // Set before the report is handed over, because opening the dialog clears the record and would
    // wipe a report taken earlier.
    status.setSensorDialogOpen(true);
    status.takeSensorStatus(bodyOf(statistics));
    EXPECT_EQ(dialog.find(1527)->text, "0");  // only at the next refresh
    dialog.refresh();
    EXPECT_EQ(dialog.find(1527)->text, "40");
    EXPECT_EQ(dialog.find(1528)->text, "2");
    EXPECT_EQ(dialog.find(1529)->text, " 4.50");
    EXPECT_EQ(dialog.find(1526)->text, "");
}

// The bus worker hands 3061 bodies to the shared record while the user-interface thread
// formats them and opens and closes the dialog: each refresh sees one whole report.
TEST(AuxSensorsConcurrencyTest, BusHandsReportsWhileTheDialogFormatsAndToggles) {
    EngineStatusRecords status;
    BusPreprocessor preprocessor;
    preprocessor.setEngineStatusReceiver(&status);
    FakeSelection selection;
    SituationDisplaysAndOptions dialog{selection, status};
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::thread bus([&] {
        for (uint32_t n = 1; !stop.load(); ++n) {
            EngineSensorStatistics statistics;
            // Both counts in all slots carry the same n, so any two texts that differ within one
            // refresh come from different reports.
            for (auto& slot : statistics.sources) slot = {n, n, 0};
            SonarMessagePtr m = makeMessage(EngineSensorStatusMessage, kEngineSensorStatusBodySize, CommandReply);
            std::memcpy(m->body().data(), &statistics, kEngineSensorStatusBodySize);
            preprocessor.preprocess(*m, MessageSourceBathyEngine);
            sent.fetch_add(1);
        }
    });
    // Counted here and checked only after the join: leaving the test early with the thread still
    // running would end the whole program.
    int mixed = 0;
    uint32_t mostUpdates = 0;  // opening the dialog clears the record, so the count is seen as it goes
    // Runs at least 2000 passes and goes on until 100 reports were sent, so a slow start of the
    // bus thread cannot leave the test without overlap.
    for (int i = 0; i < 2000 || sent.load() < 100; ++i) {
        // Closed on every third pass and open on the two after it, so the record is cleared again
        // and again while reports arrive.
        status.setSensorDialogOpen(i % 3 != 0);
        dialog.refresh();
        mostUpdates = std::max<uint32_t>(mostUpdates, status.sensorStatus().updates);
        // One report fills every slot alike: a torn copy would show two counts.
        if (dialog.find(1515)->text != dialog.find(1581)->text ||
            dialog.find(1515)->text != dialog.find(1516)->text)
            ++mixed;
    }
    stop.store(true);
    // The thread uses the preprocessor, the record and the flags by reference, so it must end
    // before the receiver is taken away and these locals go.
    bus.join();
    preprocessor.setEngineStatusReceiver(nullptr);
    EXPECT_EQ(mixed, 0);
    // Without a single report all the compared texts would be alike and the check above would pass
    // for nothing.
    EXPECT_GT(mostUpdates, 0u);
}

}  // namespace
}  // namespace qv
