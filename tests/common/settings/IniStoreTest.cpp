#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <csignal>
#include <cstring>
#include <fstream>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>

#include "common/settings/IniDocument.h"
#include "common/settings/IniStore.h"
#include "platform/Clock.h"
#include "platform/MessageBoxService.h"
#include "tests/support/TempDir.h"

namespace qv::settings {
namespace {

using test::TempDir;
using IniStoreTest = test::TempDirTest;

TEST_F(IniStoreTest, MissingFileReadsAbsentAndIsCreatedOnWrite) {
    IniStore store;
    std::string path = tmp.file("new.ini");
    EXPECT_FALSE(store.read(path, "S", "k"));
    EXPECT_TRUE(store.write(path, "S", "k", "v"));
    EXPECT_EQ(store.read(path, "s", "K"), "v");
    EXPECT_EQ(TempDir::read(path), "[S]\nk=v\n");
}

TEST_F(IniStoreTest, TwoThreadsWritingDifferentSectionsLoseNothing) {
    IniStore store;
    std::string path = tmp.file("shared.ini");
    constexpr int kKeys = 60;
    auto writer = [&](const std::string& section) {
        for (int i = 0; i < kKeys; ++i)
            store.write(path, section, "Key" + std::to_string(i), std::to_string(i * 7));
    };
    std::thread a(writer, "Alpha");
    std::thread b(writer, "Beta");
    a.join();
    b.join();
    for (const char* section : {"Alpha", "Beta"}) {
        for (int i = 0; i < kKeys; ++i) {
            EXPECT_EQ(store.read(path, section, "Key" + std::to_string(i)), std::to_string(i * 7))
                << section << " " << i;
        }
    }
}

TEST_F(IniStoreTest, WriteAbandonedBeforeTheRenameLeavesTheOldFile) {
    IniStore store;
    const std::string old = "[S]\r\nk=old\r\n";
    std::string path = tmp.write("a.ini", old);
    std::string seenTemp;
    store.setBeforeRename([&](const std::string& temp) {
        seenTemp = temp;
        EXPECT_NE(TempDir::read(temp).find("k=new"), std::string::npos);
        return false;
    });
    EXPECT_FALSE(store.write(path, "S", "k", "new"));
    EXPECT_EQ(TempDir::read(path), old);
    EXPECT_FALSE(seenTemp.empty());
    EXPECT_FALSE(std::filesystem::exists(seenTemp)) << "temporary file removed";
}

TEST_F(IniStoreTest, AWholeDocumentReplacesTheFileInOneWrite) {
    IniStore store;
    const std::string path = tmp.write("whole.ini", "; a long comment the new file does not have\n[S]\nk=old\nextra=1\n");
    EXPECT_FALSE(store.readDocument(tmp.file("missing.ini")));
    IniDocument doc;
    doc.set("S", "k", "new");
    int renames = 0;
    store.setBeforeRename([&](const std::string& temp) {
        ++renames;
        EXPECT_EQ(TempDir::read(temp), "[S]\nk=new\n") << "complete before it replaces the file";
        return true;
    });
    ASSERT_TRUE(store.writeDocument(path, doc));
    EXPECT_EQ(renames, 1);
    EXPECT_EQ(TempDir::read(path), "[S]\nk=new\n") << "nothing of the longer old file is left";
    const auto back = store.readDocument(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->get("s", "K"), "new");

    store.setBeforeRename([](const std::string&) { return false; });
    EXPECT_FALSE(store.writeWhole(path, "other"));
    EXPECT_EQ(TempDir::read(path), "[S]\nk=new\n");
}

TEST_F(IniStoreTest, ProcessDyingBeforeTheRenameLeavesTheOldFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string old = "[S]\nk=old\n";
    std::string path = tmp.write("crash.ini", old);
    EXPECT_EXIT(
        {
            IniStore store;
            store.setBeforeRename([](const std::string&) -> bool { ::_exit(7); });
            store.write(path, "S", "k", "new");
        },
        ::testing::ExitedWithCode(7), "");
    EXPECT_EQ(TempDir::read(path), old);
    IniStore store;
    EXPECT_EQ(store.read(path, "S", "k"), "old");
    EXPECT_TRUE(store.write(path, "S", "k", "after"))
        << "a left-over temporary file is no obstacle";
    EXPECT_EQ(store.read(path, "S", "k"), "after");
}

TEST_F(IniStoreTest, UnreadableFileIsNeverReplaced) {
    IniStore store;
    std::filesystem::create_directory(tmp.file("dir.ini"));
    EXPECT_FALSE(store.write(tmp.file("dir.ini"), "S", "k", "v"));
    EXPECT_TRUE(std::filesystem::is_directory(tmp.file("dir.ini")));
    EXPECT_FALSE(store.read(tmp.file("dir.ini"), "S", "k"));
    EXPECT_FALSE(store.write(tmp.file("no/such/folder.ini"), "S", "k", "v"));
}

// A value no setting needs (5 MB of it made every read of the file take long) is refused with
// one message naming the file and the key; the file's other keys read as before, and the next
// write leaves the refused line out.
TEST_F(IniStoreTest, OverLongLinesAreRefusedOnceWithAMessageNamingFileAndKey) {
    auto& boxes = platform::MessageBoxService::instance();
    boxes.setRecording(true);
    const size_t limit = IniDocument::kMaxLineBytes;
    const struct {
        const char* name;
        std::string line;
        bool kept;
    } cases[] = {
        {"at the limit", "Path=" + std::string(limit - 5, 'p'), true},
        {"one byte over", "Path=" + std::string(limit - 4, 'p'), false},
        {"5 MB", "Path=" + std::string(5 << 20, 'p'), false},
        {"no '='", std::string(limit + 1, 'x'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clearRecords();
        IniStore store;
        const std::string path = tmp.write("big.ini", "[A]\nBefore=1\n" + c.line + "\nAfter=2\n[B]\nK=3\n");
        EXPECT_EQ(store.read(path, "A", "Before"), "1");
        EXPECT_EQ(store.read(path, "A", "After"), "2");
        EXPECT_EQ(store.read(path, "B", "K"), "3");
        EXPECT_EQ(store.read(path, "A", "Path").has_value(), c.kept && c.line.starts_with("Path"));
        const auto records = boxes.records();
        if (c.kept) {
            EXPECT_TRUE(records.empty());
            continue;
        }
        ASSERT_EQ(records.size(), 1u) << "said once, however often the file is read";
        EXPECT_NE(records[0].text.find(path), std::string::npos) << records[0].text;
        EXPECT_NE(records[0].text.find("[A] " + c.line.substr(0, std::min<size_t>(c.line.find('='), 64))),
                  std::string::npos)
            << records[0].text.substr(0, 200);
        EXPECT_TRUE(store.write(path, "B", "K", "4"));
        EXPECT_EQ(TempDir::read(path), "[A]\nBefore=1\nAfter=2\n[B]\nK=4\n");
    }
    EXPECT_FALSE(IniStore().write(tmp.file("w.ini"), "A", "V", std::string(limit, 'v'))) << "never written";
    boxes.clearRecords();
}

// A loader that reads inside a step of a shared record holds the reports: nothing is shown
// (no box waits for the operator) until the outermost hold ends; then each is shown once.
TEST_F(IniStoreTest, HeldReportsAreShownWhenTheOutermostHoldEnds) {
    auto& boxes = platform::MessageBoxService::instance();
    boxes.setRecording(true);
    boxes.clearRecords();
    IniStore store;
    const std::string path = tmp.file("held.ini");
    {
        IniStore::HoldReports outer;
        {
            IniStore::HoldReports inner;
            store.reportOnce(path, "A", "K", "first");
            store.reportOnce(path, "a", "k", "the same key again");
        }
        store.reportOnce(path, "A", "L", "second");
        EXPECT_TRUE(boxes.records().empty());
    }
    const auto records = boxes.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].caption, "Settings");
    EXPECT_EQ(records[0].text, "first");
    EXPECT_EQ(records[1].text, "second");
    store.reportOnce(path, "A", "K", "told already");
    EXPECT_EQ(boxes.records().size(), 2u);
    boxes.clearRecords();
}

// A box that only tells, asked for inside a settings pass, waits until the thread's outermost
// pass has ended (its loop would run the program's timers with the pass half done); a box that
// asks is shown at once (its caller needs the answer), and so is every box during a break of
// the pass (the thread waits on the operator anyway); what was held stays held over the break.
TEST_F(IniStoreTest, ABoxThatOnlyTellsWaitsUntilThePassHasEnded) {
    auto& boxes = platform::MessageBoxService::instance();
    boxes.setRecording(true);
    boxes.clearRecords();
    auto texts = [&] {
        std::vector<std::string> out;
        for (const auto& r : boxes.records()) out.push_back(r.text);
        return out;
    };
    using Texts = std::vector<std::string>;
    IniStore store;
    {
        IniStore::Batch pass(store);
        boxes.show("Settings", "held 1");
        {
            IniStore::Batch inner(store);
            boxes.show("Settings", "asks", platform::BoxButtons::YesNo);
            boxes.show("Settings", "held 2");
        }
        EXPECT_EQ(texts(), Texts{"asks"}) << "the inner pass's end is not the thread's";
        {
            IniStore::PassBreak waiting(store);
            boxes.show("Settings", "during the break");
        }
        EXPECT_EQ(texts(), (Texts{"asks", "during the break"}));
        boxes.show("Settings", "held 3");
        EXPECT_TRUE(pass.finish());
        EXPECT_EQ(texts(), (Texts{"asks", "during the break", "held 1", "held 2", "held 3"}));
    }
    boxes.show("Settings", "after");
    EXPECT_EQ(texts().back(), "after") << "no hold is left behind";
    EXPECT_EQ(texts().size(), 6u) << "the finished pass shows nothing again";
    boxes.clearRecords();
}

TEST_F(IniStoreTest, AFifoNamedLikeASettingsFileIsRefusedWithoutWaitingForAWriter) {
    IniStore store;
    const std::string path = tmp.file("fifo.ini");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // Nobody ever writes into it: a blocking open would never come back.
    EXPECT_FALSE(store.read(path, "S", "k"));
    EXPECT_FALSE(store.readDocument(path));
    EXPECT_FALSE(store.write(path, "S", "k", "v"));
}

TEST_F(IniStoreTest, UnchangedValueLeavesTheFileUntouched) {
    IniStore store;
    std::string path = tmp.write("same.ini", "[S]\nk = 5\n");
    ino_t inode = 0;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    inode = st.st_ino;
    EXPECT_TRUE(store.write(path, "s", "K", "5"));
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, inode) << "no rename happened";
    EXPECT_EQ(TempDir::read(path), "[S]\nk = 5\n");
}

// A pass keeps every key in memory, answers reads from it (for every thread) and replaces
// each file it changed once, at the end of the outermost pass.
TEST_F(IniStoreTest, APassReplacesEachChangedFileOnceAtItsEnd) {
    IniStore store;
    const std::string a = tmp.write("a.ini", "[S]\nk=old\n");
    const std::string b = tmp.file("b.ini");
    const std::string untouched = tmp.write("c.ini", "[S]\nk=same\n");
    {
        IniStore::Batch pass(store);
        {
            IniStore::Batch inner(store);  // a nested pass joins the outer one
            for (int i = 0; i < 50; ++i) {
                ASSERT_TRUE(store.write(a, "S", "k" + std::to_string(i), std::to_string(i)));
                ASSERT_TRUE(store.write(b, "T", "k" + std::to_string(i), std::to_string(i)));
            }
        }
        ASSERT_TRUE(store.write(untouched, "S", "k", "same"));
        EXPECT_EQ(store.replacementCount(), 0u);
        EXPECT_EQ(TempDir::read(a), "[S]\nk=old\n") << "nothing on disk before the pass ends";
        EXPECT_FALSE(std::filesystem::exists(b));
        std::optional<std::string> seen;
        std::thread reader([&] { seen = store.read(a, "S", "k49"); });
        reader.join();
        EXPECT_EQ(seen, "49") << "another thread sees the pass's keys";
        std::thread writer([&] { EXPECT_TRUE(store.write(a, "Other", "x", "1")); });
        writer.join();
        EXPECT_EQ(store.readDocument(b)->get("T", "k0"), "0");
        // A whole document is one replacement already: it is written at once, and the pass
        // goes on from it.
        const std::string whole = tmp.file("whole.ini");
        ASSERT_TRUE(store.write(whole, "S", "dropped", "1"));
        ASSERT_TRUE(store.writeDocument(whole, IniDocument::parse("[S]\nk=doc\n")));
        EXPECT_EQ(TempDir::read(whole), "[S]\nk=doc\n");
        EXPECT_EQ(store.replacementCount(), 1u);
        ASSERT_TRUE(store.write(whole, "S", "after", "2"));
        EXPECT_TRUE(pass.finish());
    }
    EXPECT_EQ(store.replacementCount(), 4u) << "one replacement per changed file, and the whole one";
    IniStore fresh;
    EXPECT_EQ(fresh.read(a, "S", "k"), "old");
    EXPECT_EQ(fresh.read(a, "S", "k49"), "49");
    EXPECT_EQ(fresh.read(a, "Other", "x"), "1") << "a write from another thread joins the pass";
    EXPECT_EQ(fresh.read(b, "T", "k49"), "49");
    EXPECT_EQ(TempDir::read(untouched), "[S]\nk=same\n");
    EXPECT_EQ(TempDir::read(tmp.file("whole.ini")), "[S]\nk=doc\nafter=2\n");
}

// A thread waiting on the operator ends its passes for the wait: what they gathered goes to disk,
// and so does a write from another thread meanwhile; another thread's pass keeps gathering, and
// the thread's own passes go on after the break.
TEST_F(IniStoreTest, APassBreakPutsTheThreadsPassAndOtherWritesOnDiskUntilItEnds) {
    IniStore store;
    const std::string path = tmp.file("break.ini");
    const std::string other = tmp.file("other.ini");
    IniStore::Batch pass(store);
    {
        IniStore::Batch inner(store);
        ASSERT_TRUE(store.write(path, "S", "before", "1"));
        ASSERT_FALSE(std::filesystem::exists(path));
        {
            IniStore::PassBreak waiting(store);
            EXPECT_EQ(TempDir::read(path), "[S]\nbefore=1\n") << "both nested passes ended for the wait";
            std::thread writer([&] { EXPECT_TRUE(store.write(path, "S", "meanwhile", "2")); });
            writer.join();
            EXPECT_EQ(TempDir::read(path), "[S]\nbefore=1\nmeanwhile=2\n") << "a write during the wait is on disk";
            // Another thread's pass is its own: the break neither ends nor gathers it.
            std::thread passer([&] {
                IniStore::Batch theirs(store);
                EXPECT_TRUE(store.write(other, "S", "k", "1"));
                EXPECT_FALSE(std::filesystem::exists(other)) << "another thread's pass gathers during the break";
            });
            passer.join();
            EXPECT_EQ(TempDir::read(other), "[S]\nk=1\n");
        }
        ASSERT_TRUE(store.write(path, "S", "after", "3"));
    }
    EXPECT_EQ(TempDir::read(path), "[S]\nbefore=1\nmeanwhile=2\n") << "the pass goes on after the break";
    EXPECT_TRUE(pass.finish());
    EXPECT_EQ(TempDir::read(path), "[S]\nbefore=1\nmeanwhile=2\nafter=3\n");
}

TEST_F(IniStoreTest, APassNeverReplacesAFileItCannotRead) {
    IniStore store;
    std::filesystem::create_directory(tmp.file("dir.ini"));
    IniStore::Batch pass(store);
    EXPECT_FALSE(store.write(tmp.file("dir.ini"), "S", "k", "v"));
    EXPECT_FALSE(store.write(tmp.file("no/such/folder.ini"), "S", "k", "v"));
    EXPECT_TRUE(pass.finish()) << "nothing was accepted that cannot be written";
    EXPECT_EQ(store.replacementCount(), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(tmp.file("dir.ini")));
}

// Reads are answered from the parsed file until it changes on disk; an edit from outside,
// even one of the same size, is seen.
TEST_F(IniStoreTest, ReadsFollowAFileChangedFromOutside) {
    IniStore store;
    const std::string path = tmp.write("outside.ini", "[S]\nk=1\n");
    EXPECT_EQ(store.read(path, "S", "k"), "1");
    for (const char* text : {"[S]\nk=2\n", "[S]\nk=33\n"}) {
        {
            std::ofstream out(path, std::ios::trunc);  // in place: same file, maybe same size
            out << text;
        }
        const struct timespec times[2] = {{0, UTIME_OMIT}, {12345, static_cast<long>(std::strlen(text))}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        EXPECT_EQ(store.read(path, "S", "k"), IniDocument::parse(text).get("S", "k"));
    }
    std::filesystem::remove(path);
    EXPECT_FALSE(store.read(path, "S", "k"));
}

// A file is read from disk once per change of its bytes, however recently it was written: a
// file this store has just written is known without reading it, and each change from outside
// (in place with the same size and times, or a new file renamed over it) is read once. A
// start-up reads thousands of keys of a file it keeps writing; each of them once read the whole
// file again while it was younger than two seconds.
TEST_F(IniStoreTest, AFileIsReadFromDiskOncePerChangeWhateverItsAge) {
    IniStore store;
    const std::string path = tmp.file("young.ini");
    ASSERT_TRUE(store.write(path, "S", "k", "1"));
    auto readMany = [&](const char* expected) {
        for (int i = 0; i < 500; ++i) ASSERT_EQ(store.read(path, "S", "k"), expected);
    };
    readMany("1");
    EXPECT_EQ(store.diskReadCount(path), 0u) << "the store wrote those bytes itself";
    ASSERT_TRUE(store.write(path, "S", "k", "2"));
    readMany("2");
    EXPECT_EQ(store.diskReadCount(path), 0u);

    const struct {
        const char* how;
        const char* text;
        bool inPlace;
    } changes[] = {
        {"in place, same size, same times", "[S]\nk=3\n", true},
        {"in place again", "[S]\nk=4\n", true},
        {"renamed over it", "[S]\nk=5\n", false},
    };
    size_t reads = 0;
    for (const auto& c : changes) {
        SCOPED_TRACE(c.how);
        if (c.inPlace) {
            std::ofstream(path, std::ios::in | std::ios::out) << c.text;
            const struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        } else {
            const std::string other = tmp.write("other.ini", c.text);
            std::filesystem::rename(other, path);
        }
        readMany(IniDocument::parse(c.text).get("S", "k")->c_str());
        EXPECT_EQ(store.diskReadCount(path), ++reads) << "read once for the change";
    }
    // Also through another spelling of the same path.
    EXPECT_EQ(store.read(tmp.path().string() + "/./young.ini", "S", "k"), "5");
    EXPECT_EQ(store.diskReadCount(path), reads);
}

// A settings folder named through a link (a base folder that is a link to a data disk) is
// watched where the link leads: a file written there from outside just now is read from disk
// once however many keys are read, a change in place that keeps its size and times is seen, and
// so is the link pointed at another folder. Each key read the whole file again while it was
// younger than two seconds, and, as its bytes never differed, for ever after.
TEST_F(IniStoreTest, AFileInAFolderNamedThroughALinkIsWatchedWhereTheLinkLeads) {
    IniStore store;
    std::filesystem::create_directories(tmp.path() / "disk" / "a");
    std::filesystem::create_directories(tmp.path() / "disk" / "b");
    const std::filesystem::path link = tmp.path() / "base";
    std::filesystem::create_directory_symlink(tmp.path() / "disk" / "a", link);
    const std::string path = (link / "young.ini").string();
    std::ofstream(path) << "[S]\nk=1\n";
    auto readMany = [&](const char* expected) {
        for (int i = 0; i < 500; ++i) ASSERT_EQ(store.read(path, "S", "k"), expected);
    };
    readMany("1");
    EXPECT_EQ(store.diskReadCount(path), 1u) << "read once, not once per key";

    // In place, the same size and times.
    std::ofstream(path, std::ios::in | std::ios::out) << "[S]\nk=2\n";
    const struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    readMany("2");
    EXPECT_EQ(store.diskReadCount(path), 2u);

    // The link pointed at another folder: its file is read, and then watched there.
    std::ofstream((tmp.path() / "disk" / "b" / "young.ini").string()) << "[S]\nk=3\n";
    std::filesystem::remove(link);
    std::filesystem::create_directory_symlink(tmp.path() / "disk" / "b", link);
    readMany("3");
    EXPECT_EQ(store.diskReadCount(path), 3u);
    std::ofstream(path, std::ios::in | std::ios::out) << "[S]\nk=4\n";
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    readMany("4");
    EXPECT_EQ(store.diskReadCount(path), 4u);
}

// A file the store cannot watch (here a link to a file; on a network or removable file system
// every file) is read again while it is younger than the settle time; once a read made after it
// finds the same bytes, it is trusted until it changes. Its bytes were found equal on every
// read, and it was read whole at every key for as long as the program ran.
TEST_F(IniStoreTest, AFileThatCannotBeWatchedIsTrustedOnceItsBytesHeldPastTheSettleTime) {
    IniStore store;
    const std::string target = tmp.write("target.ini", "[S]\nk=1\n");
    const std::string path = tmp.file("linked.ini");
    std::filesystem::create_symlink(target, path);
    // The calendar time stands still where it is now, just after the file was written.
    platform::FakeClock fake;
    fake.setWallUnixMs(platform::SystemClock().wallUnixMs());
    const platform::ScopedClock scoped(fake);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(store.read(path, "S", "k"), "1");
    EXPECT_EQ(store.diskReadCount(path), 3u) << "young: read again each time";

    fake.setWallUnixMs(fake.wallUnixMs() + 2'001);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(store.read(path, "S", "k"), "1");
    EXPECT_EQ(store.diskReadCount(path), 4u) << "the same bytes past the settle time: trusted from then on";

    // A change from outside is seen, and is itself trusted once it has settled.
    std::ofstream(target, std::ios::trunc) << "[S]\nk=22\n";
    fake.setWallUnixMs(platform::SystemClock().wallUnixMs());
    for (int i = 0; i < 2; ++i) EXPECT_EQ(store.read(path, "S", "k"), "22");
    EXPECT_EQ(store.diskReadCount(path), 6u);
    fake.setWallUnixMs(fake.wallUnixMs() + 2'001);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(store.read(path, "S", "k"), "22");
    EXPECT_EQ(store.diskReadCount(path), 7u);
}

// A file larger than any settings file is refused without being read: reads find nothing in
// it, a write fails and leaves it as it was, and one message names the file and its size.
TEST_F(IniStoreTest, AFileTooLargeIsNeverReadNorReplacedAndToldOnce) {
    auto& boxes = platform::MessageBoxService::instance();
    boxes.setRecording(true);
    boxes.clearRecords();
    IniStore store;
    const std::string path = tmp.write("huge.ini", "[S]\nk=1\n");
    const uint64_t size = IniStore::kMaxFileSize + 1;
    std::filesystem::resize_file(path, size);  // sparse: the disk gives it no room
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(store.read(path, "S", "k"));
    EXPECT_FALSE(store.readDocument(path));
    EXPECT_FALSE(store.write(path, "S", "k", "2"));
    {
        IniStore::Batch pass(store);
        EXPECT_FALSE(store.write(path, "S", "k", "2"));
    }
    EXPECT_EQ(store.diskReadCount(path), 0u);
    EXPECT_EQ(std::filesystem::file_size(path), size);
    const auto records = boxes.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].caption, "Settings");
    EXPECT_NE(records[0].text.find(path), std::string::npos) << records[0].text;
    EXPECT_NE(records[0].text.find(std::to_string(size) + " bytes"), std::string::npos) << records[0].text;
    // Back within the size, it is read again.
    std::filesystem::resize_file(path, 8);
    EXPECT_EQ(store.read(path, "S", "k"), "1");
    boxes.clearRecords();
}

// The writer dies between replacing two files of one pass: each file is whole, the first new
// and the second old.
TEST_F(IniStoreTest, APassKilledBetweenTwoFilesLeavesEachFileWhole) {
    const std::string first = tmp.write("first.ini", "[S]\nk=old\n");
    const std::string second = tmp.write("second.ini", "[S]\nk=old\n");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        IniStore store;
        int renames = 0;
        store.setBeforeRename([&](const std::string&) {
            if (++renames == 2) ::raise(SIGKILL);
            return true;
        });
        IniStore::Batch pass(store);
        for (const std::string& path : {first, second})
            for (int i = 0; i < 200; ++i) store.write(path, "S", "k" + std::to_string(i), "new");
        pass.finish();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // The pass writes files in the order of their names.
    const IniDocument written = IniDocument::parse(TempDir::read(first));
    EXPECT_EQ(written.get("S", "k"), "old");
    for (int i = 0; i < 200; ++i) EXPECT_EQ(written.get("S", "k" + std::to_string(i)), "new");
    EXPECT_EQ(TempDir::read(second), "[S]\nk=old\n");
}

}  // namespace
}  // namespace qv::settings
