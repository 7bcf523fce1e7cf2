// Every file a save writes, made a FIFO with a reader waiting on it: a writer that opened it
// as a file would pour its bytes into whatever reads there (and with no reader it would wait in
// open() for good). Each writer refuses it with its own message, or none where it has none,
// writes nothing into it and leaves it in place.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/MessageBoxService.h"
#include "targets/export/OutsideSystemOutput.h"
#include "targets/export/TargetReport.h"
#include "targets/logs/TargetLogs.h"
#include "targets/model/Target.h"
#include "tests/targets/support/ExportFixture.h"

namespace qv::glimmark {
namespace {

using test::ExportFixture;

bool isFifo(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

struct WriterCase {
    const char* what;
    const char* file;  // made a FIFO in the target folder
    // Writes it; true when the writer says it wrote the file.
    std::function<bool(ExportFixture&, std::vector<std::string>& sentences)> write;
    const char* boxText;  // the writer's message ("Can't create file"), or null for none
};

TEST(SaveFiles, AFifoInAFilesPlaceIsRefusedWithTheWritersOwnMessage) {
    const WriterCase cases[] = {
        {"the ASCII log", "log.txt",
         [](ExportFixture& f, std::vector<std::string>&) { return TargetLogs(f.settings).writeAsciiLog(*f.target); },
         "ASCII Log Error"},
        {"the CSV log", "log.csv",
         [](ExportFixture& f, std::vector<std::string>&) { return TargetLogs(f.settings).writeCsvLog(*f.target); },
         "Excel Log Error"},
        {"the outside system's line file", "target.data",
         [](ExportFixture& f, std::vector<std::string>& sentences) {
             return writeOutsideSystemLine(*f.target, f.ref, 1, f.settings,
                                           [&](std::string s) { sentences.push_back(std::move(s)); });
         },
         "ASCII Log Error"},
        {"the outside system's image", "target.tiff",
         [](ExportFixture& f, std::vector<std::string>&) {
             return writeOutsideSystemImage(*f.target, f.ref, f.settings) != 0;
         },
         nullptr},
        {"the JPEG image", "Target-7-41.jpg",
         [](ExportFixture& f, std::vector<std::string>&) {
             return writeJpegImage(*f.target, "Target-7-41", f.ref, f.settings);
         },
         nullptr},
        {"the HTML report", "Target-7-41.htm",
         [](ExportFixture& f, std::vector<std::string>&) {
             return writeHtmlReport(*f.target, "Target-7-41", f.ref, f.settings);
         },
         nullptr},
        {"the target file", "Target-7-41.tgt",
         [](ExportFixture& f, std::vector<std::string>&) {
             f.target->setPath(f.tmp.file("Target-7-41.tgt"));
             return f.target->save() == 0;
         },
         nullptr},
    };
    platform::MessageBoxService& boxes = platform::MessageBoxService::instance();
    boxes.setRecording(true);
    for (const WriterCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A small picture: what an old writer pours into the FIFO fits in its buffer.
        ExportFixture f(60, 40, 30);
        f.settings.targetLogName = f.tmp.file("log");
        const std::string fifo = f.tmp.file(c.file);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        boxes.clearRecords();
        std::vector<std::string> sentences;

        EXPECT_FALSE(c.write(f, sentences));
        char byte = 0;
        EXPECT_LE(::read(reader, &byte, 1), 0) << "bytes went into the FIFO";
        ::close(reader);
        EXPECT_TRUE(isFifo(fifo)) << "the FIFO was replaced";
        const auto shown = boxes.records();
        if (c.boxText) {
            EXPECT_EQ(shown.size(), 1u);
            for (const auto& box : shown) {
                EXPECT_EQ(box.caption, "Can't create file");
                EXPECT_EQ(box.text, c.boxText);
            }
        } else {
            EXPECT_TRUE(shown.empty());
        }
        EXPECT_TRUE(sentences.empty()) << "no sentence for a line that was not written";
        // Nothing left beside it: no temporary file of a replacement.
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(f.tmp.path())) {
            if (entry.path().string() != fifo) left.push_back(entry.path().filename().string());
        }
        EXPECT_TRUE(left.empty()) << left.front();
    }
    boxes.setRecording(false);
}

}  // namespace
}  // namespace qv::glimmark
