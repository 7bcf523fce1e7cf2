/*
 * Chooses the folder and file texts from the survey state and packs them into a message body of
 * two fixed slots, the file text starting at byte 256.
 */
#include "core/links/SurveyFolder.h"

#include <algorithm>
#include <cstring>

#include "common/messages/MessageTypes.h"
#include "core/app/SystemTypeTable.h"

namespace qv::links {

SurveyFolderTexts surveyFolderTexts(const SurveyFolderContext& context) {
    if (systemTypeTraits(context.systemType).surveyEdition && context.surveyActive) {
        return {context.surveyRootFolder + "\\" + context.surveyName, context.surveyName + ".survey"};
    }
    return {context.recordingFolder, ""};
}

SonarMessagePtr makeSurveyFolderMessage(const SurveyFolderTexts& texts) {
    SonarMessagePtr m = makeMessage(SurveyFolderMessage, kSurveyFolderBodySize, CommandSet);
    if (!m) return m;
    m->header.session = SessionProgram;
    auto body = m->body();
    // Copies at most 255 bytes, so a 300-character folder loses 45. No NUL is written here:
    // termination relies on makeMessage handing over a zeroed body.
    std::memcpy(body.data(), texts.folder.data(), std::min(texts.folder.size(), kSurveyFolderTextSize - 1));
    std::memcpy(body.data() + kSurveyFolderTextSize, texts.file.data(),
                std::min(texts.file.size(), kSurveyFolderTextSize - 1));
    return m;
}

}  // namespace qv::links
