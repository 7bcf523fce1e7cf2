#pragma once
// Titles held in a test's own presence scope while it lives, so the programs of parallel tests
// neither see them nor are seen.

#include <cstdlib>
#include <optional>
#include <string>

namespace qv::test {

class PresenceScope {
public:
    explicit PresenceScope(const std::string& scope) {
        if (const char* before = std::getenv("QV_PRESENCE_SCOPE")) before_ = before;
        ::setenv("QV_PRESENCE_SCOPE", scope.c_str(), 1);
    }
    ~PresenceScope() {
        if (before_) ::setenv("QV_PRESENCE_SCOPE", before_->c_str(), 1);
        else ::unsetenv("QV_PRESENCE_SCOPE");
    }
    PresenceScope(const PresenceScope&) = delete;
    PresenceScope& operator=(const PresenceScope&) = delete;

private:
    std::optional<std::string> before_;
};

}  // namespace qv::test
