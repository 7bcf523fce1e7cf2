// Settings files may be edited by hand or damaged: whatever they hold, parsing, looking up
// and changing a key must stay within bounds, and a key set must read back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/settings/IniDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto doc = qv::settings::IniDocument::parse(text);
    (void)doc.get("General", "WaterSoundSpeed");
    (void)doc.get("a", "k");
    doc.set("General", "WaterSoundSpeed", "1480.000000");
    doc.set("Fuzz", "Key", "value");
    auto again = qv::settings::IniDocument::parse(doc.text());
    if (again.get("general", "watersoundspeed") != "1480.000000") std::abort();
    if (again.get("FUZZ", "key") != "value") std::abort();
    return 0;
}
