#pragma once
// The SurveyFolderMessage every companion program (coverage mapper, Glimmark) receives
// first on a new connection: where the data of this survey go. The texts come from the
// survey store and the recording subsystem through a source the program's wiring plugs in.

#include <functional>
#include <string>

#include "common/messages/SonarMessage.h"
#include "common/survey/ActiveSurveySource.h"
#include "core/app/SystemType.h"

namespace qv::links {

inline constexpr size_t kSurveyFolderTextSize = 256;

struct SurveyFolderTexts {
    std::string folder;
    std::string file;
};

// What the texts are made from.
struct SurveyFolderContext {
    SystemType systemType{};
    bool surveyActive = false;
    std::string surveyRootFolder = kSurveyDataRoot;
    std::string surveyName;
    std::string recordingFolder;  // of the storage control in force
};

using SurveyFolderSource = std::function<SurveyFolderTexts()>;

// The survey edition with an active survey: "<root>\<name>" and "<name>.survey"; otherwise
// the recording folder and an empty second text.
SurveyFolderTexts surveyFolderTexts(const SurveyFolderContext& context);

// Type 6000, CommandSet, session 1, body of two 256-byte NUL-padded texts. A text longer
// than 255 characters is cut so that each keeps its NUL. Null when memory cannot be had.
SonarMessagePtr makeSurveyFolderMessage(const SurveyFolderTexts& texts);

}  // namespace qv::links
