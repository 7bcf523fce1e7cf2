// The record set's files as the Disk page and the closing report name them.
#include <gtest/gtest.h>

#include "core/settings/RecordFilesText.h"

namespace qv {
namespace {

TEST(RecordFilesText, TheFilesOfTheSetByTheirEndings) {
    auto status = [](std::string base, std::initializer_list<std::pair<int, std::string>> files) {
        StorageStatus s;
        s.recordBaseName = std::move(base);
        for (const auto& [kind, name] : files) s.outputFileName[static_cast<size_t>(kind)] = name;
        return s;
    };
    const std::pair<StorageStatus, std::string> cases[] = {
        // One own-format file of its own ending: that file, not the bare base name.
        {status("/d/20261215190307", {{KindBinnedOkd, "/d/20261215190307_Binned.okd"}}), "/d/20261215190307_Binned.okd"},
        // Several: the first in full, the others by their endings.
        {status("/d/s", {{KindOkd, "/d/s.okd"}, {KindXtfLow, "/d/sL.xtf"}, {KindXtfHigh, "/d/sH.xtf"}, {KindSegy, "/d/s.sgy"}}),
         "/d/s.okd + L.xtf + H.xtf + .sgy"},
        // A name left from an earlier set is not of this one, even where the base name of
        // this set begins it; nor is a name under another kind's ending.
        {status("/d/t", {{KindOkd, "/d/t.okd"}, {KindXtfLow, "/d/sL.xtf"}}), "/d/t.okd"},
        {status("/d/t", {{KindOkd, "/d/t.okd"}, {KindXtfHigh, "/d/t2H.xtf"}, {KindXtfVeryHigh, "/d/tL.xtf"}}), "/d/t.okd"},
        // No file open yet: the base name; no set: nothing.
        {status("/d/u", {}), "/d/u"},
        {status("", {{KindOkd, "/d/s.okd"}}), ""},
    };
    for (const auto& [s, text] : cases) EXPECT_EQ(recordFilesText(s), text);
}

}  // namespace
}  // namespace qv
