/*
 * Loads and saves the window placement through one table that pairs each key with a member, so
 * both directions use the same names and a new field needs a single entry.
 */
#include "targets/settings/MainPosition.h"

#include <array>
#include <utility>

#include "common/settings/ProfileSection.h"

namespace qv::glimmark {

namespace {

using Field = std::pair<const char*, int32_t MainPosition::*>;

// In the order they are written.
const std::array<Field, 11> kFields = {{
    {"length", &MainPosition::length},
    {"flags", &MainPosition::flags},
    {"status", &MainPosition::status},
    {"maxX", &MainPosition::maxX},
    {"maxY", &MainPosition::maxY},
    {"minX", &MainPosition::minX},
    {"minY", &MainPosition::minY},
    {"left", &MainPosition::left},
    {"top", &MainPosition::top},
    {"right", &MainPosition::right},
    {"bottom", &MainPosition::bottom},
}};

}  // namespace

void MainPosition::load(std::string_view iniPath) {
    settings::ProfileSection section("MainPosition", iniPath);
    // The member's present value is passed as the default.
    for (const auto& [key, member] : kFields) this->*member = section.readInt(key, this->*member);
}

bool MainPosition::save(std::string_view iniPath) const {
    settings::ProfileSection section("MainPosition", iniPath);
    bool ok = true;
    // The write stands left of &&, so one failure does not stop the remaining keys from being
    // written.
    for (const auto& [key, member] : kFields) ok = section.writeInt(key, this->*member) && ok;
    return ok;
}

}  // namespace qv::glimmark
