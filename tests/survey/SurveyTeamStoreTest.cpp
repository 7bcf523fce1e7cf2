// The survey and team store over a data root in a temporary folder: scanning and ordering,
// creating, editing and deleting, the exit, and what a crash or a failed write leaves behind.
#include "survey/SurveyTeamStore.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "common/settings/IniStore.h"
#include "tests/survey/SurveyStoreFixture.h"

namespace qv {
namespace {

using settings::IniStore;

// The helpers here keep disk and memory apart: putCrew writes the files a team refers to, while
// harbour builds the matching record in memory. Tests normally put files first, then construct a
// store and call load, because the store takes its slots from what load finds on disk. Assertions
// then compare the store's slots with the bytes under root.
class SurveyTeamStoreTest : public test::SurveyStoreFixture {
protected:
    // The names come back in slot order, so comparing the result with a list checks the ordering
    // as well as the membership. The loop stays below getSurveyCount because the result of
    // surveyAt is dereferenced unchecked.
    std::vector<std::string> surveyNames(const SurveyTeamStore& store) const {
        std::vector<std::string> names;
        for (int i = 0; i < store.getSurveyCount(); ++i) names.push_back(store.surveyAt(i)->name);
        return names;
    }
    std::vector<std::string> teamNames(const SurveyTeamStore& store) const {
        std::vector<std::string> names;
        for (int i = 0; i < store.getTeamCount(); ++i) names.push_back(store.teamAt(i)->name);
        return names;
    }
    // A team with letterhead, logo, palette and description files to copy.
    void putCrew() const {
        // Three of the four files lie beside the team file in Teams, but the palette lies in the
        // palettes folder. A survey created for this team has to collect its copies from both
        // places.
        putTeam("Crew", "LetterheadFile=head.bmp\nLogoFile=logo.okl\nColorPaletteFile=gray.okl\nDescriptionFile=Crew.txt\n"
                        "[Units]\nRangeUnits=0\nDepthUnits=1\nSpeedUnits=3\n");
        put("Teams/Crew.txt", "Divers of the harbour");
        put("Teams/head.bmp", "BMhead");
        put("Teams/logo.okl", "logo");
        put("palettes/gray.okl", "0 0 0 0\n255 255 255 255\n");
    }
    // The file names and units repeat what putCrew writes, so call putCrew first when a test
    // expects the files to be copied. dateTime, descriptionFile and folder are left alone because
    // createSurvey supplies them, for example Harbour.txt from the name Harbour.
    SurveyRecord harbour() const {
        SurveyRecord r;
        r.name = "Harbour";
        r.surveyType = 6;
        r.lowFrequencyRange = 80;
        r.highFrequencyRange = 40;
        r.maximumSpeed = 10;
        r.maximumRange = 0;
        r.depth = 0;
        r.teamName = "Crew";
        r.letterheadFile = "head.bmp";
        r.logoFile = "logo.okl";
        r.paletteFile = "gray.okl";
        r.teamDescriptionFile = "Crew.txt";
        r.rangeUnits = 0;
        r.depthUnits = 1;
        r.speedUnits = 3;
        return r;
    }
};

TEST_F(SurveyTeamStoreTest, AnEmptyRootGetsItsTeamsFolderAndNoTeam) {
    SurveyTeamStore store(app);
    ASSERT_TRUE(store.load());
    EXPECT_TRUE(std::filesystem::is_directory(root / "Teams"));
    EXPECT_EQ(store.getTeamCount(), 0);
    EXPECT_EQ(store.getSurveyCount(), 0);
    EXPECT_FALSE(store.getActiveSurvey());
    // With no survey chosen the folder is an empty string, not the root, so a caller can't mistake
    // the root for a survey folder.
    EXPECT_EQ(store.getSurveyFolder(), "");
    EXPECT_TRUE(boxes().records().empty());
}

TEST_F(SurveyTeamStoreTest, ARootThatCannotBeListedEndsTheProgram) {
    // SetUp has already made the root, so it must be removed again before load to reach the
    // failure path.
    std::filesystem::remove_all(root);
    SurveyTeamStore store(app);
    EXPECT_FALSE(store.load());
    EXPECT_EQ(store.exitCode(), -1400);
    // This has to be an ASSERT: the next line reads element 0, which doesn't exist if no box was
    // recorded.
    ASSERT_EQ(boxes().records().size(), 1u);
    const platform::MessageBoxRecord box = boxes().records()[0];
    EXPECT_EQ(box.caption, "Configuration Error");
    EXPECT_EQ(box.text, "Survey Folder Tree Missing");
    EXPECT_TRUE(box.fatal);
    EXPECT_EQ(box.exitCode, -1400);
    EXPECT_FALSE(store.loaded());
}

TEST_F(SurveyTeamStoreTest, TheLastSurveyComesFirstThenTheNewest) {
    putSurvey("S1", "DateTime=100\n");
    putSurvey("S2", "DateTime=300\n");
    putSurvey("S3", "DateTime=200\n");
    // S4 shares time 300 with S2. Both orders would be newest first, so this pair is what pins the
    // tie rule: S2 is listed earlier and stays ahead.
    putSurvey("S4", "DateTime=300\n", "Divers");
    putSurvey("S5", "DateTime=50\n", "Divers");  // the fifth listed, named in survey.ini
    putSurvey("S6", "DateTime=60\n");
    // Two rules are tested by this file. The name s5 must find S5 despite its case, and the team
    // Crew must lose to Divers, the team named in S5's own survey file.
    put("survey.ini", "[Survey]\nName=s5\n[Team]\nName=Crew\n");
    putTeam("Crew");
    putTeam("Alpha");
    putTeam("Divers");
    putTeam("Zulu");

    SurveyTeamStore store(app);
    ASSERT_TRUE(store.load());
    // Slot 0 the last survey; then newest first, the earlier slot first among equal times.
    EXPECT_EQ(surveyNames(store), (std::vector<std::string>{"S5", "S2", "S4", "S3", "S1", "S6"}));
    EXPECT_EQ(store.lastSurveySlot(), 0);
    EXPECT_FALSE(store.getActiveSurvey()) << "loading chooses nothing";
    // The current team is the last survey's, in slot 0; the others by name.
    EXPECT_EQ(teamNames(store), (std::vector<std::string>{"Divers", "Alpha", "Crew", "Zulu"}));
    EXPECT_EQ(store.currentTeamSlot(), 0);
    EXPECT_EQ(store.currentTeamName(), "Divers");

    store.selectSurvey(0);
    ASSERT_TRUE(store.getActiveSurvey());
    EXPECT_EQ(store.getActiveSurvey()->name, "S5");
    EXPECT_EQ(store.getSurveyFolder(), "C:\\Users\\Public\\Desktop\\My Sonar Data\\S5");
    // Six surveys fill slots 0 to 5, so 6 is the first slot past the end. Selecting it leaves the
    // earlier choice in place instead of clearing it.
    store.selectSurvey(6);
    EXPECT_EQ(store.getActiveSurvey()->name, "S5") << "an empty slot is not chosen";
}

TEST_F(SurveyTeamStoreTest, FoldersThatAreNoSurveyOfTheTree) {
    putSurvey("Harbour", "");
    put("Wreck/Wreck.survey", "[Survey]\nName=Wrecks\n");          // name and folder differ
    put("Case/case.SURVEY", "[Survey]\nName=CASE\n");               // differ only in case: listed
    // This folder and Teams below exist side by side, so the test needs a file system that
    // distinguishes case. The store reserves the exact spelling Teams when it lists surveys, which
    // is why the lower-case one appears in the result.
    put("teams/teams.survey", "[Survey]\nName=teams\n");            // not the teams folder
    put("Teams/Teams.survey", "[Survey]\nName=Teams\n");            // the teams folder
    // A backslash is an ordinary character in a file name here, so put makes a single folder. The
    // store still rejects it, because in the paths it hands out a backslash separates folders.
    put("a\\b/a\\b.survey", "[Survey]\nName=a\\b\n");                // a name that is two entries
    put("Dot./Dot..survey", "[Survey]\nName=Dot.\n");                // names no folder can have
    put("Bell\x07/Bell\x07.survey", "[Survey]\nName=Bell\x07\n");
    put(".hidden/.hidden.survey", "[Survey]\nName=.hidden\n");
    put("Empty/Empty.survey", "[Survey]\nName=\n");
    put("Bare/notes.txt", "no survey file");
    put("loose.survey", "[Survey]\nName=loose\n");
    SurveyTeamStore store(app);
    ASSERT_TRUE(store.load());
    std::vector<std::string> names = surveyNames(store);
    // None of these surveys has a DateTime to order it, so the names are sorted before comparing
    // and the test doesn't depend on their slots.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"CASE", "Harbour", "teams"}));
    const int slot = store.findSurvey("CASE");
    ASSERT_GE(slot, 0);
    EXPECT_EQ(store.findSurvey("case"), -1) << "finding is exact";
    // The folder is spelt Case, the file case.SURVEY and the name CASE. The path expected below
    // ends in Case, which shows that it is built from the folder entry and not from the survey's
    // name.
    store.selectSurvey(slot);
    EXPECT_EQ(store.getSurveyFolder(), "C:\\Users\\Public\\Desktop\\My Sonar Data\\Case")
        << "the folder as the root lists it";
}

TEST_F(SurveyTeamStoreTest, MoreSurveysThanTheStoreHoldsKeepTheLastOne) {
    for (int i = 0; i < 1030; ++i) {
        char name[8];
        // The zero padding makes name order equal to number order, so S0000 to S1023 are the first
        // 1024 listed. The five characters and their terminator fit in the eight-byte buffer.
        std::snprintf(name, sizeof name, "S%04d", i);
        putSurvey(name, "DateTime=" + std::to_string(i) + "\n");
    }
    // S1029 lies beyond the first 1024 and would be lost without this entry. It takes the place of
    // S1023, the last that would have fitted: slot 0 holds S1029 and slots 1 to 1023 hold S1022
    // down to S0000, which makes 1024.
    put("survey.ini", "[Survey]\nName=S1029\n");
    SurveyTeamStore store(app);
    ASSERT_TRUE(store.load());
    EXPECT_EQ(store.getSurveyCount(), 1024);
    EXPECT_EQ(store.surveyAt(0)->name, "S1029");
    EXPECT_EQ(store.surveyAt(1)->name, "S1022") << "the first 1024 listed, newest first";
}

TEST_F(SurveyTeamStoreTest, ANewSurveyIsWrittenWholeAndReadBackByAnotherStore) {
    putCrew();
    SurveyTeamStore store(app);
    ASSERT_TRUE(store.load());
    ASSERT_TRUE(store.createSurvey(harbour(), "Line survey of the inner harbour"));

    // Comparing the whole text fixes the key order, the six decimals and the blank lines between
    // sections. DateTime is the fake clock's kNow and DescriptionFile is derived from the survey's
    // name; neither was set in the record passed in.
    EXPECT_EQ(read("Harbour/Harbour.survey"),
              "[Survey]\nName=Harbour\nSurveyType=6\nDateTime=1767225600\nVersion=1\nMaximumRange=0.000000\n"
              "RangeLF=80.000000\nRangeHF=40.000000\nMaximumSpeed=10.000000\nDepth=0.000000\n"
              "DescriptionFile=Harbour.txt\n\n"
              "[Team]\nName=Crew\nLetterheadFile=head.bmp\nLogoFile=logo.okl\nColorPaletteFile=gray.okl\n"
              "DescriptionFile=Crew.txt\n\n[Units]\nRangeUnits=0\nDepthUnits=1\nSpeedUnits=3\n");
    EXPECT_EQ(read("Harbour/Harbour.txt"), "Line survey of the inner harbour");
    // The survey folder gets its own note of survey and team, with the same two sections that the
    // store writes to survey.ini at the root.
    EXPECT_EQ(read("Harbour/QuorvaneLastNerrin.Okg"), "[Survey]\nName=Harbour\n\n[Team]\nName=Crew\n");
    EXPECT_EQ(read("Harbour/head.bmp"), "BMhead");
    EXPECT_EQ(read("Harbour/logo.okl"), "logo");
    EXPECT_EQ(read("Harbour/gray.okl"), read("palettes/gray.okl"));
    EXPECT_EQ(read("Harbour/Crew.txt"), "Divers of the harbour");

    const std::string folder = "C:\\Users\\Public\\Desktop\\My Sonar Data\\Harbour";
    ASSERT_TRUE(store.getActiveSurvey());
    EXPECT_EQ(store.getActiveSurvey()->folder, folder);
    EXPECT_EQ(store.getSurveyFolder(), folder);
    EXPECT_EQ(store.getPalettePath(), folder + "\\gray.okl");
    // A knot is 1.852 km/h, so 10 / 1.852 gives 5.39957. The record keeps the speed in km/h and
    // this getter converts it.
    EXPECT_NEAR(store.getMaximumSpeedKnots(), 5.39957, 1e-5) << "10 km/h";

    // Saving first puts the survey's name in survey.ini, and a second store then has nothing but
    // the files to work from. The fake clock has not moved since the creation, so DateTime is
    // still kNow even if the exit stamps it again.
    store.saveAndClear();
    SurveyTeamStore again(app);
    ASSERT_TRUE(again.load());
    again.selectSurvey(0);
    const std::optional<SurveyRecord> back = again.getActiveSurvey();
    ASSERT_TRUE(back);
    const SurveyRecord made = harbour();
    EXPECT_EQ(back->name, made.name);
    EXPECT_EQ(back->surveyType, made.surveyType);
    EXPECT_EQ(back->dateTime, kNow);
    // Exact comparison of these values works because 80, 40 and 10 survive the six-decimal text
    // unchanged. A value with more decimals would need a tolerance.
    EXPECT_EQ(back->lowFrequencyRange, made.lowFrequencyRange);
    EXPECT_EQ(back->highFrequencyRange, made.highFrequencyRange);
    EXPECT_EQ(back->maximumSpeed, made.maximumSpeed);
    EXPECT_EQ(back->descriptionFile, "Harbour.txt");
    EXPECT_EQ(back->paletteFile, made.paletteFile);
    EXPECT_EQ(back->teamDescriptionFile, made.teamDescriptionFile);
    EXPECT_EQ(back->speedUnits, made.speedUnits);
    EXPECT_EQ(back->folder, folder);
    EXPECT_EQ(again.currentTeamName(), "Crew");
    EXPECT_EQ(again.teamDescription(), "Divers of the harbour");
}

TEST_F(SurveyTeamStoreTest, NamesThatWouldLeaveTheirFolderCreateNothing) {
    putCrew();
    SurveyTeamStore store(app);
    ASSERT_TRUE(store.load());
    // The snapshot is taken after load, so that anything load itself creates is not counted
    // against the refused names.
    const std::vector<std::string> before = rootEntries();
    for (const std::string& name :
         std::vector<std::string>{"..\\x", "a\\b", "a/b", ".", "x.", "..", " x", "x\x01", std::string(128, 'n')}) {
        SurveyRecord survey = harbour();
        survey.name = name;
        EXPECT_FALSE(store.createSurvey(survey, "text")) << name;
        TeamRecord team{.name = name};
        EXPECT_FALSE(store.createTeam(team, "text")) << name;
    }
    EXPECT_EQ(rootEntries(), before);
    EXPECT_EQ(store.getSurveyCount(), 0);
    // The one team is Crew from putCrew; none of the refused names was added to the slots in
    // memory either.
    EXPECT_EQ(store.getTeamCount(), 1);

    // A file name of a team that would reach out of its folder is neither copied nor kept.
    SurveyRecord survey = harbour();
    // One path uses backslashes and the other a forward slash, so both separators have to be
    // recognised. Unlike a bad survey name, a bad file name doesn't stop the creation: the field
    // is emptied and the survey is made without that file.
    survey.paletteFile = "..\\..\\survey.ini";
    survey.logoFile = "../Teams/Crew.team";
    ASSERT_TRUE(store.createSurvey(survey, ""));
    EXPECT_EQ(store.getActiveSurvey()->paletteFile, "");
    EXPECT_EQ(store.getActiveSurvey()->logoFile, "");
    // An empty palette name gives an empty path, not the survey folder with a separator at its
    // end.
    EXPECT_EQ(store.getPalettePath(), "");
    EXPECT_EQ(store.getActiveSurvey()->descriptionFile, "") << "no text, no description file";
    EXPECT_FALSE(exists("Harbour/Harbour.txt"));
}

TEST_F(SurveyTeamStoreTest, AnExistingFolderOrFileIsNeverOverwritten) {
    putCrew();
    // This folder holds no survey file, so load doesn't list it and no slot has the name. The
    // refusal must therefore come from looking at the disk, and ignoring case, because this file
    // system would let harbour and Harbour coexist.
    put("harbour/keep.txt", "operator's notes");
    SurveyTeamStore store(app);
    ASSERT_TRUE(store.load());
    EXPECT_FALSE(store.createSurvey(harbour(), "text")) << "a folder of that name, in another case";
    EXPECT_EQ(read("harbour/keep.txt"), "operator's notes");
    EXPECT_FALSE(exists("harbour/QuorvaneLastNerrin.Okg"));
    EXPECT_FALSE(store.createTeam(TeamRecord{.name = "CREW"}, "other")) << "the team file, in another case";
    EXPECT_EQ(read("Teams/Crew.txt"), "Divers of the harbour");
    EXPECT_EQ(store.getTeamCount(), 1);
    // Teams is the store's own folder and exists once load has run, so a survey of that name can't
    // be created in its place.
    EXPECT_FALSE(store.createSurvey(SurveyRecord{.name = "Teams"}, ""));
}

TEST_F(SurveyTeamStoreTest, TeamsAreCreatedEditedAndDeletedByTheirSlots) {
    SurveyTeamStore store(app);
    ASSERT_TRUE(store.load());
    // Each new team is appended and becomes the current one, so after three creations the current
    // slot is 2 and the description is Charlie's.
    for (const char* name : {"Alpha", "Bravo", "Charlie"})
        ASSERT_TRUE(store.createTeam(TeamRecord{.name = name, .paletteFile = "gray.okl"}, std::string(name) + " crew"));
    EXPECT_EQ(teamNames(store), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
    EXPECT_EQ(store.currentTeamSlot(), 2);
    EXPECT_EQ(store.teamDescription(), "Charlie crew");
    // Only the name, palette and description were given. The other file keys are still written,
    // empty, and the units come from the record's defaults of 1.
    EXPECT_EQ(read("Teams/Bravo.team"),
              "[Team]\nName=Bravo\nLetterheadFile=\nLogoFile=\nColorPaletteFile=gray.okl\nVersion=1\n"
              "DescriptionFile=Bravo.txt\n\n[Units]\nRangeUnits=1\nDepthUnits=1\nSpeedUnits=1\n");

    // Deleting the current team in slot 2 of three makes slot 0 current, with its description.
    store.deleteTeam(2);
    EXPECT_EQ(teamNames(store), (std::vector<std::string>{"Alpha", "Bravo"}));
    EXPECT_EQ(store.currentTeamSlot(), 0);
    EXPECT_EQ(store.currentTeamName(), "Alpha");
    EXPECT_EQ(store.teamDescription(), "Alpha crew");
    EXPECT_FALSE(exists("Teams/Charlie.team"));
    EXPECT_FALSE(exists("Teams/Charlie.txt"));

    // Deleting slot 0 while slot 2 is current moves the current slot down.
    ASSERT_TRUE(store.createTeam(TeamRecord{.name = "Delta"}, ""));
    ASSERT_EQ(store.currentTeamSlot(), 2);
    // Before this call the slots are Alpha, Bravo and Delta. Removing Alpha shifts Delta from 2 to
    // 1, and the current slot must follow it or it would point past the end.
    store.deleteTeam(0);
    EXPECT_EQ(store.currentTeamSlot(), 1);
    EXPECT_EQ(store.currentTeamName(), "Delta");
    // Slot 5 doesn't exist and is ignored. The next call removes Bravo, and the one after it is
    // refused because Delta is then the sole team.
    store.deleteTeam(5);
    store.deleteTeam(0);
    store.deleteTeam(0);
    EXPECT_EQ(teamNames(store), (std::vector<std::string>{"Delta"})) << "the last team stays";
    EXPECT_TRUE(exists("Teams/Delta.team"));

    // Editing rewrites the file whole: a shorter description leaves no tail of the old one.
    ASSERT_TRUE(store.updateTeam(TeamRecord{.name = "Delta", .rangeUnits = 0}, "A long description of Delta"));
    // The old text has 27 characters and the new one 5. Writing over the start of the old file
    // without cutting it would leave 22 stale characters behind Short.
    ASSERT_TRUE(store.updateTeam(TeamRecord{.name = "Delta", .descriptionFile = "Delta.txt", .rangeUnits = 2}, "Short"));
    EXPECT_EQ(read("Teams/Delta.txt"), "Short");
    EXPECT_EQ(store.teamDescription(), "Short");
    EXPECT_EQ(store.getCurrentTeam()->rangeUnits, 2);
    EXPECT_FALSE(store.updateTeam(TeamRecord{.name = "Echo"}, "")) << "only the current team is edited";
    EXPECT_FALSE(exists("Teams/Echo.team"));

    // An empty description keeps the description file named.
    ASSERT_TRUE(store.updateTeam(TeamRecord{.name = "Delta", .descriptionFile = "Delta.txt"}, ""));
    // A fresh store is used so that the result comes from disk. Empty text means that the
    // description is left alone: the team file still names Delta.txt and its contents are still
    // Short.
    SurveyTeamStore again(app);
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.getCurrentTeam()->descriptionFile, "Delta.txt");
    EXPECT_EQ(again.teamDescription(), "Short");
}

TEST_F(SurveyTeamStoreTest, ATeamDescriptionIsReadUpTo2048BytesAndItsFirstNul) {
    putTeam("Long", "DescriptionFile=Long.txt\n");
    put("Teams/Long.txt", std::string(3000, 'd'));
    putTeam("Nul", "DescriptionFile=Nul.txt\n");
    // The length 12 is 6 for before, 1 for the NUL and 5 for after. Without it the string would
    // end at the NUL and the file would never contain one.
    put("Teams/Nul.txt", std::string("before\0after", 12));
    // Gone.txt is deliberately not written. A missing description file must give an empty
    // description and must not make load fail.
    putTeam("Gone", "DescriptionFile=Gone.txt\n");
    SurveyTeamStore store(app);
    ASSERT_TRUE(store.load());
    // The slot is looked up by name because load decides which team comes first. Selecting the
    // team also switches the text that teamDescription returns.
    store.selectTeam(store.findTeam("Long"));
    EXPECT_EQ(store.teamDescription(), std::string(2048, 'd'));
    store.selectTeam(store.findTeam("Nul"));
    EXPECT_EQ(store.teamDescription(), "before");
    store.selectTeam(store.findTeam("Gone"));
    EXPECT_EQ(store.teamDescription(), "");
}

TEST_F(SurveyTeamStoreTest, TheExitKeepsDateTimeInReviewModeOnly) {
    putSurvey("Harbour", "DateTime=1000\n");
    putTeam("Crew");
    // The order of the passes matters. Review mode runs first and must leave DateTime at 1000; the
    // normal pass then overwrites it, so the reverse order would have no 1000 left to check.
    for (int review : {1, 0}) {
        // The survey's name as another hand spelt it, and no team: both are written back.
        put("survey.ini", "; written by the store\n[Survey]\nName=HARBOUR\n");
        app.noSaveMode = static_cast<uint8_t>(review);
        SurveyTeamStore store(app);
        ASSERT_TRUE(store.load());
        store.selectSurvey(0);
        // The clock moves after load, so the stamp can be told apart from the load time. Each pass
        // adds 60 seconds and the clock is not reset between them, which is why the second pass
        // expects kNow + 120.
        fakeClock.advance(60'000);
        store.saveAndClear();
        EXPECT_FALSE(store.getActiveSurvey());
        const std::optional<std::string> dateTime =
            IniStore::global().read((root / "Harbour/Harbour.survey").string(), "Survey", "DateTime");
        EXPECT_EQ(dateTime, review ? "1000" : std::to_string(kNow + 120)) << review;
        // survey.ini is written in both modes; review mode holds back just the survey's DateTime.
        // The leading comment line survives, the name takes the spelling of the survey itself, and
        // the absent Team section is added.
        EXPECT_EQ(read("survey.ini"), "; written by the store\n[Survey]\nName=Harbour\n\n[Team]\nName=Crew\n") << review;
    }

    // Other system types neither load nor save the store.
    app.systemType = SystemType{20};
    put("survey.ini", "[Survey]\nName=Elsewhere\n");
    // Harbour and Crew are still on disk, so a count of 0 shows that load returned true without
    // scanning. Likewise survey.ini keeps the name Elsewhere, which a save would have replaced.
    SurveyTeamStore other(app);
    EXPECT_TRUE(other.load());
    EXPECT_EQ(other.getSurveyCount(), 0);
    other.saveAndClear();
    EXPECT_EQ(read("survey.ini"), "[Survey]\nName=Elsewhere\n");
}

TEST_F(SurveyTeamStoreTest, AWriteAbandonedBeforeItsRenameLeavesTheOldFilesWhole) {
    putCrew();
    SurveyTeamStore store(app);
    ASSERT_TRUE(store.load());
    const std::string crewTeam = read("Teams/Crew.team");
    const std::vector<std::string> before = rootEntries();
    // Returning false abandons a write after its temporary file is made but before it replaces the
    // target. The hook sits on the global store and would affect later tests, so TearDown removes
    // it.
    IniStore::global().setBeforeRename([](const std::string&) { return false; });
    EXPECT_FALSE(store.createSurvey(harbour(), "text"));
    EXPECT_FALSE(store.createTeam(TeamRecord{.name = "Bravo"}, "text"));
    EXPECT_FALSE(store.updateTeam(TeamRecord{.name = "Crew", .rangeUnits = 2}, "changed"));
    EXPECT_FALSE(store.saveSurveyIni());
    // The listing is recursive, so a new survey folder, a copied file or a temporary file left
    // behind would show up here.
    EXPECT_EQ(rootEntries(), before) << "nothing half-made stays";
    EXPECT_EQ(read("Teams/Crew.team"), crewTeam);
    EXPECT_EQ(store.getSurveyCount(), 0);
    EXPECT_EQ(store.getTeamCount(), 1);
    // Memory must agree with the disk: the failed update asked for 2, but the current team keeps
    // the 0 it was loaded with.
    EXPECT_EQ(store.getCurrentTeam()->rangeUnits, 0);
    EXPECT_FALSE(store.getActiveSurvey());
}

TEST_F(SurveyTeamStoreTest, AProgramEndingInsideAWriteLeavesTheOldFilesWhole) {
    // The child is a fork working in this test's own tree (a re-run of the test would make a
    // tree of its own).
    GTEST_FLAG_SET(death_test_style, "fast");
    putCrew();
    putSurvey("Harbour", "DateTime=1000\n[Units]\nRangeUnits=0\n");
    put("survey.ini", "[Survey]\nName=Harbour\n");
    const std::string team = read("Teams/Crew.team");
    const std::string survey = read("Harbour/Harbour.survey");
    const auto dieInsideTheWrite = [] {
        // _exit ends the process without running destructors or exit handlers, so nothing can tidy
        // up the temporary file. That is what makes it resemble a crash, unlike the hook that
        // returns false.
        IniStore::global().setBeforeRename([](const std::string&) -> bool { ::_exit(9); });
    };
    // The block runs in a forked child, so the hook set there never reaches the parent, whose own
    // store works normally afterwards. The hook is set after load to make updateTeam the write
    // that dies, and exit code 9 proves that the hook was reached.
    EXPECT_EXIT(
        {
            SurveyTeamStore store(app);
            store.load();
            dieInsideTheWrite();
            store.updateTeam(TeamRecord{.name = "Crew", .rangeUnits = 2}, "");
        },
        ::testing::ExitedWithCode(9), "");
    EXPECT_EXIT(
        {
            SurveyTeamStore store(app);
            store.load();
            store.selectSurvey(0);
            IniStore::global().setBeforeRename([](const std::string& temp) -> bool {
                // "survey.ini" goes first; the survey file's DateTime is the write that dies.
                if (temp.find(".survey.") != std::string::npos) ::_exit(9);
                // Other writes go through, so survey.ini is really replaced before the child dies.
                // The dots on both sides of the search text keep it from matching survey.ini.
                return true;
            });
            store.saveAndClear();
        },
        ::testing::ExitedWithCode(9), "");
    // Each child got as far as the rename: its temporary file is still there.
    const auto leftOver = [&](const std::string& folder, const std::string& prefix) {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(root / folder))
            n += e.path().filename().string().starts_with(prefix) ? 1 : 0;
        return n;
    };
    // The trailing dot in the prefix excludes the real file Crew.team and counts just the
    // temporary names made from it. The same holds for Harbour.survey below.
    EXPECT_EQ(leftOver("Teams", "Crew.team."), 1);
    EXPECT_EQ(leftOver("Harbour", "Harbour.survey."), 1);
    EXPECT_EQ(read("Teams/Crew.team"), team);
    EXPECT_EQ(read("Harbour/Harbour.survey"), survey);

    SurveyTeamStore store(app);
    ASSERT_TRUE(store.load()) << "left-over temporary files are no survey and no team";
    EXPECT_EQ(store.getSurveyCount(), 1);
    EXPECT_EQ(store.getTeamCount(), 1);
    EXPECT_EQ(store.surveyAt(0)->rangeUnits, 0);
}

}  // namespace
}  // namespace qv
