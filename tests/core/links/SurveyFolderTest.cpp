/*
 * Checks how the survey folder and file texts are chosen from a context, and how such a pair is
 * laid out in the body of a message.
 */
#include "core/links/SurveyFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/messages/MessageTypes.h"

namespace qv::links {
namespace {

// Only system type 62 with an active survey yields the survey's own folder and file; missing
// either condition, the folder falls back to recordingFolder and the file is empty.
TEST(SurveyFolder, TextsDependOnEditionAndActiveSurvey) {
    struct Case {
        int systemType;
        bool active;
        std::string folder, file;
    } cases[] = {
        {62, true, "C:\\Users\\Public\\Desktop\\My Sonar Data\\Harbour", "Harbour.survey"},
        {62, false, "D:\\Rec", ""},
        {8, true, "D:\\Rec", ""},
    };
    for (const auto& c : cases) {
        SurveyFolderContext context;
        context.systemType = SystemType{c.systemType};
        context.surveyActive = c.active;
        context.surveyName = "Harbour";
        context.recordingFolder = "D:\\Rec";
        SurveyFolderTexts t = surveyFolderTexts(context);
        EXPECT_EQ(t.folder, c.folder) << c.systemType << " " << c.active;
        EXPECT_EQ(t.file, c.file) << c.systemType << " " << c.active;
    }
}

TEST(SurveyFolder, MessageHoldsTwoPaddedTextsEachWithItsNul) {
    SonarMessagePtr m = makeSurveyFolderMessage({std::string(300, 'a'), "b.survey"});
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->header.type, SurveyFolderMessage);
    EXPECT_EQ(m->header.commandType, CommandSet);
    EXPECT_EQ(m->header.session, SessionProgram);
    // Stops the test on a wrong size, since the reads below reach offset 511.
    ASSERT_EQ(m->header.bodySize, kSurveyFolderBodySize);
    const char* body = reinterpret_cast<const char*>(m->body().data());
    // The 300 characters are cut to 255, leaving byte 255 for the NUL; the second text starts at
    // 256 whatever the first one's length.
    EXPECT_EQ(std::string(body), std::string(255, 'a'));
    EXPECT_EQ(std::string(body + 256), "b.survey");
    EXPECT_EQ(body[256 + 8], '\0');
    EXPECT_EQ(body[511], '\0');
}

}  // namespace
}  // namespace qv::links
