/*
 * Checks the application object by itself, with no window or running program around it. The cases
 * cover its field values right after construction, what it takes over from a row of the system
 * type table, the one-shot hand-over of a title change and the profile name. Each test builds its
 * own objects, so no state passes from one to the next.
 */
#include <gtest/gtest.h>

#include "common/settings/ProfileFiles.h"
#include "core/app/COkarn2App.h"

namespace qv {
namespace {

TEST(COkarn2App, StartsWithTheInitialValues) {
    COkarn2App app;
    // admitSystemType refuses type 8 as illegal, so an object whose type was never set cannot pass
    // for a real model.
    EXPECT_EQ(app.systemType, 8);
    EXPECT_EQ(app.shownStatus, -1);
    EXPECT_EQ(app.appliedPingFlags, -1);
    EXPECT_EQ(app.appliedSinglePulse, -1);
    EXPECT_EQ(app.startingUp, 1);
    EXPECT_EQ(app.versionText(), " Version 43.0.1.103");
}

TEST(COkarn2App, TableRowFillsColumnsTitlesAndSettingsPaths) {
    COkarn2App app;
    app.applySystemTypeRow(systemTypeRow(57), "C:\\Survey");
    EXPECT_EQ(app.displayLayout, 10);
    EXPECT_EQ(app.sonarFamily, 7);
    EXPECT_EQ(app.bathyFrequency, 2);
    EXPECT_EQ(app.waterfallArrangement, 3);
    EXPECT_EQ(app.subBottomArrangement, 1);
    EXPECT_EQ(app.defaultsFile(), "C:\\Survey\\QuorvaneDefaultsBathyTSSL.Okg");
    EXPECT_EQ(app.lastUsedFile(), "C:\\Survey\\QuorvaneLastBathyTSSL.Okg");
    EXPECT_EQ(app.modelTitle(), "Pelworth  Quorvane - Bathymetric ");

    // Every column is cleared before the next row applies; no base folder means ".".
    app.applySystemTypeRow(systemTypeRow(0), "");
    // Type 57 left 2, 3 and 1 in these three fields, and the row of type 0 has 0 in them, so a
    // value carried over would show here.
    EXPECT_EQ(app.bathyFrequency, 0);
    EXPECT_EQ(app.waterfallArrangement, 0);
    EXPECT_EQ(app.subBottomArrangement, 0);
    EXPECT_EQ(app.displayLayout, 3);
    EXPECT_EQ(app.defaultsFile(), ".\\QuorvaneDefaults.Okg");
    EXPECT_EQ(app.lastUsedFile(), ".\\QuorvaneLastUsed.Okg");
}

TEST(COkarn2App, ModelTitleChangeIsTakenOnce) {
    COkarn2App app;
    std::string title;
    EXPECT_FALSE(app.takeTitleChange(title));
    app.setModelTitle("Pelworth  Quorvane - Dual Frequency SBP", true);
    ASSERT_TRUE(app.takeTitleChange(title));
    EXPECT_EQ(title, "Pelworth  Quorvane - Dual Frequency SBP");
    // The first take cleared the pending change, so a caller may keep polling without setting the
    // same title again.
    EXPECT_FALSE(app.takeTitleChange(title));
}

TEST(COkarn2App, ProfileNameIsTheApplicationProfileOfItsOwnProfile) {
    COkarn2App app, other;
    app.setProfileName(".\\PelworthQuorvane.ini");
    EXPECT_EQ(app.profile().applicationProfile(), ".\\PelworthQuorvane.ini");
    EXPECT_EQ(app.profileName(), ".\\PelworthQuorvane.ini");
    EXPECT_EQ(other.profileName(), "") << "each program keeps its own";
}

}  // namespace
}  // namespace qv
