#pragma once
// The requests of the sub-bottom interface on link 1 (while "SubBottomInterface" is set): a
// fixed command set on the sub-bottom profiler (subsystem 0) through the sonar facade, a few
// types taken in silence, and everything else passed on to the sonar. Any request for another
// subsystem is refused. Replies carry the request's subsystem.
//
// A set whose body is too short for its value is refused with notice code 2 and changes
// nothing; texts are read only within the body and end at 79 characters.

#include "core/topside/TopsideHandlerDeps.h"
#include "core/topside/TopsideInterfaces.h"
#include "core/topside/TopsideRequestBody.h"

namespace qv::topside {

class SubBottomInterfaceCommands final : public TopsideRequestDispatch {
public:
    explicit SubBottomInterfaceCommands(const TopsideHandlerDeps& deps) : deps_(deps) {}
    void handle(const SonarMessage& request, const TopsideLinkContext& link, TopsideAnswer& answer) override;

    // The types this interface takes without answer and without passing them on.
    static bool takenInSilence(uint16_t type);

private:
    // A set's value word, or the notice that its body is short.
    std::optional<int32_t> setValue(const SonarMessage& request, TopsideAnswer& answer) const;
    void query(const SonarMessage& request, TopsideAnswer& answer);
    void set(const SonarMessage& request, TopsideAnswer& answer);

    TopsideHandlerDeps deps_;
};

}  // namespace qv::topside
