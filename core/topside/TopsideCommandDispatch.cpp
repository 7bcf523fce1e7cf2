#include "core/topside/TopsideCommandDispatch.h"

#include "core/app/COkarn2App.h"
#include "core/topside/TopsideMessageRules.h"

namespace qv::topside {

TopsideCommandDispatch::TopsideCommandDispatch(const TopsideHandlerDeps& deps)
    : app_(deps.app), sonar_(deps), system_(deps) {}

void TopsideCommandDispatch::handle(const SonarMessage& request, const TopsideLinkContext& link,
                                    TopsideAnswer& answer) {
    const std::optional<TopsideRefusal> refusal = validateTopsideRequest(
        request.header, request.bodySize(), app_.systemType.load(), link.externalTopside, link.subBottomLink);
    if (refusal) {
        answer.notice(refusal->type, refusal->subsystem, refusal->code);
        return;
    }
    if (TopsideSonarCommands::handles(request.header.type)) sonar_.handle(request, link, answer);
    else if (TopsideSystemCommands::handles(request.header.type)) system_.handle(request, answer);
}

}  // namespace qv::topside
