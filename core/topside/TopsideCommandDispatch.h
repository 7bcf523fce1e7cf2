#pragma once
// The requests of a standard topside command link: each is validated (its type's rules, then
// the permission mask of the model and the request's slot) and, when it passes, handed to the
// sonar commands or to the system, recording and bathymetry commands. The model is read at
// each request.

#include "core/topside/TopsideHandlerDeps.h"
#include "core/topside/TopsideInterfaces.h"
#include "core/topside/TopsideSonarCommands.h"
#include "core/topside/TopsideSystemCommands.h"

namespace qv::topside {

class TopsideCommandDispatch final : public TopsideRequestDispatch {
public:
    explicit TopsideCommandDispatch(const TopsideHandlerDeps& deps);
    void handle(const SonarMessage& request, const TopsideLinkContext& link, TopsideAnswer& answer) override;

private:
    COkarn2App& app_;
    TopsideSonarCommands sonar_;
    TopsideSystemCommands system_;
};

}  // namespace qv::topside
