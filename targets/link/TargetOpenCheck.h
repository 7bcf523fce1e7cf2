#pragma once
// What a TargetOpenMessage may make Glimmark open. Such a message comes from the network,
// so its path is honoured only when it ends in a NUL inside the body and names an existing
// regular file ending in ".tgt" or ".cdt" that lies, after resolving ".." and links, inside
// the target or the candidate folder.

#include <optional>
#include <string>
#include <string_view>

#include "common/messages/SonarMessage.h"
#include "targets/settings/MainSettings.h"

namespace qv::glimmark {

// The path text at body offset 168, or nullopt when no NUL ends it inside the body.
std::optional<std::string> targetOpenPath(const SonarMessage& message);

// True when windowsPath may be opened under the rules above.
bool isOpenableTargetFile(std::string_view windowsPath, const MainSettings& settings);

}  // namespace qv::glimmark
