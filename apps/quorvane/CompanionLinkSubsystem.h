#pragma once
// A companion link as configuration management starts and stops it with the subsystems.

#include "core/config/Subsystem.h"
#include "core/links/CompanionLink.h"

namespace qv {

class CompanionLinkSubsystem final : public config::Subsystem {
public:
    explicit CompanionLinkSubsystem(links::CompanionLink& link) : link_(link) {}
    void start() override { link_.start(); }
    void stop() override { link_.stop(); }

private:
    links::CompanionLink& link_;
};

}  // namespace qv
