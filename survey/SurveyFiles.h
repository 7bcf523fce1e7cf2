#pragma once
// The survey file (<survey>.survey), the team file (<team>.team) and the two small INI files of
// the store ("survey.ini", a new survey's "QuorvaneLastNerrin.Okg") as whole documents: read
// with the defaults and accepted ranges of their keys, written with their keys in order, so
// that each file is written complete in one replace or not at all.

#include <optional>
#include <string_view>

#include "common/settings/IniDocument.h"
#include "common/survey/SurveyRecord.h"
#include "survey/TeamRecord.h"

namespace qv {

// Every key with its default where absent, unreadable or outside its accepted range. File
// names that are not one entry of their folder read as empty.
SurveyRecord readSurveyFile(const settings::IniDocument& file);
TeamRecord readTeamFile(const settings::IniDocument& file);

// The files' keys in the order written ("Version" always 1); none when a text cannot be
// stored (a line break in a name).
std::optional<settings::IniDocument> surveyFile(const SurveyRecord& record);
std::optional<settings::IniDocument> teamFile(const TeamRecord& record);

// Section "Survey" key "Name", section "Team" key "Name" into the document (a new one or the
// file as it was, whose other lines stay); false when a name cannot be stored.
bool setSurveyAndTeamNames(settings::IniDocument& file, std::string_view surveyName, std::string_view teamName);

}  // namespace qv
