// The one open for files the programs read: a FIFO, a folder or a missing file never makes a
// reader wait, and only a regular file is read or copied.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/RegularFile.h"

namespace qv::platform {
namespace {

class RegularFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/regular-file-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        std::ofstream(dir / "plain.txt", std::ios::binary) << "twelve bytes";
        ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
        std::filesystem::create_directory(dir / "folder");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string at(const char* name) const { return (dir / name).string(); }

    std::filesystem::path dir;
};

TEST_F(RegularFileTest, OnlyARegularFileIsReadAndNothingWaits) {
    struct Case {
        const char* name;
        FileOpen outcome;
        std::string text;
    };
    const Case cases[] = {
        {"plain.txt", FileOpen::Ok, "twelve bytes"},
        {"fifo", FileOpen::NotRegular, ""},  // no writer: a blocking open would never return
        {"folder", FileOpen::NotRegular, ""},
        {"missing", FileOpen::Missing, ""},
        {"missing/below", FileOpen::Missing, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "old";
        EXPECT_EQ(readRegularFile(at(c.name), text, 1024), c.outcome);
        EXPECT_EQ(text, c.text);
        FileOpen outcome = FileOpen::Failed;
        std::FILE* f = openRegularStream(at(c.name), &outcome);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(f != nullptr, c.outcome == FileOpen::Ok);
        if (f) {
            // Reads block as usual once the file is known to be regular.
            const int fd = ::fileno(f);
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
            std::fclose(f);
        }
    }
    std::string text;
    EXPECT_EQ(readRegularFile(at("plain.txt"), text, 11), FileOpen::Failed) << "larger than allowed";
    EXPECT_TRUE(text.empty());
}

// Each way of writing against each kind of thing in the file's place: only a regular file (or
// nothing) is written, a FIFO is refused whether or not a reader waits on it, and nothing ever
// waits in open().
TEST_F(RegularFileTest, OnlyARegularFileIsWrittenAndNothingWaits) {
    struct Writer {
        const char* what;
        // Writes "new" at the path; true when written.
        bool (*write)(const std::string& path, FileOpen& outcome);
        const char* afterOnPlain;  // what the plain file holds after it
    } writers[] = {
        {"append",
         [](const std::string& path, FileOpen& outcome) {
             std::FILE* f = openRegularStreamToAppend(path, &outcome);
             if (!f) return false;
             const bool put = std::fputs("new", f) >= 0;
             return std::fclose(f) == 0 && put;
         },
         "twelve bytesnew"},
        {"replace", [](const std::string& path, FileOpen& outcome) { return replaceFile(path, "new", &outcome); },
         "new"},
    };
    struct Place {
        const char* name;
        bool reader;  // a reader waits on the FIFO
        FileOpen outcome;
    } places[] = {
        {"plain.txt", false, FileOpen::Ok},
        {"new.txt", false, FileOpen::Ok},
        {"fifo", false, FileOpen::NotRegular},
        {"fifo", true, FileOpen::NotRegular},
        {"folder", false, FileOpen::NotRegular},
        {"missing/below", false, FileOpen::Missing},
    };
    for (const Writer& w : writers) {
        for (const Place& p : places) {
            SCOPED_TRACE(std::string(w.what) + " " + p.name + (p.reader ? " with a reader" : ""));
            std::ofstream(dir / "plain.txt", std::ios::binary | std::ios::trunc) << "twelve bytes";
            std::filesystem::remove(dir / "new.txt");
            const int reader = p.reader ? ::open(at(p.name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
            FileOpen outcome = FileOpen::Failed;
            EXPECT_EQ(w.write(at(p.name), outcome), p.outcome == FileOpen::Ok);
            EXPECT_EQ(outcome, p.outcome);
            if (reader >= 0) {
                char byte = 0;
                EXPECT_LE(::read(reader, &byte, 1), 0) << "bytes went into the FIFO";
                ::close(reader);
            }
            std::string text;
            if (p.outcome == FileOpen::Ok) {
                EXPECT_EQ(readRegularFile(at(p.name), text, 1024), FileOpen::Ok);
                EXPECT_EQ(text, std::string(p.name) == "plain.txt" ? w.afterOnPlain : "new");
            }
            struct stat st {};
            EXPECT_TRUE(::lstat(at("fifo").c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
            // No temporary file is left beside it.
            for (const auto& entry : std::filesystem::directory_iterator(dir)) {
                const std::string name = entry.path().filename().string();
                EXPECT_TRUE(name == "plain.txt" || name == "new.txt" || name == "fifo" || name == "folder") << name;
            }
        }
    }
    // A file made to append to is said to be new once.
    bool created = false;
    std::filesystem::remove(dir / "new.txt");
    int fd = openRegularFileToAppend(at("new.txt"), nullptr, &created);
    EXPECT_GE(fd, 0);
    EXPECT_TRUE(created);
    ::close(fd);
    fd = openRegularFileToAppend(at("new.txt"), nullptr, &created);
    EXPECT_GE(fd, 0);
    EXPECT_FALSE(created);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "writes wait for the disk as usual";
    ::close(fd);
}

// A log appended to in a folder others may write: a link in the log's place, to a file
// elsewhere or to nothing yet, is refused and left a link, and nothing is written through it.
TEST_F(RegularFileTest, AppendingRefusesALinkInTheFilesPlace) {
    const struct Case {
        const char* link;
        const char* to;  // the file it names, "" when that is missing
    } cases[] = {{"to-plain", "plain.txt"}, {"dangling", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const std::filesystem::path to = dir / (*c.to ? c.to : "nowhere");
        std::filesystem::create_symlink(to, dir / c.link);
        FileOpen outcome = FileOpen::Ok;
        bool created = true;
        EXPECT_LT(openRegularFileToAppend(at(c.link), &outcome, &created), 0);
        EXPECT_EQ(outcome, FileOpen::NotRegular);
        EXPECT_FALSE(created);
        outcome = FileOpen::Ok;
        EXPECT_EQ(openRegularStreamToAppend(at(c.link), &outcome), nullptr);
        EXPECT_EQ(outcome, FileOpen::NotRegular);
        EXPECT_TRUE(std::filesystem::is_symlink(dir / c.link));
        if (*c.to) {
            std::string text;
            EXPECT_EQ(readRegularFile(to.string(), text, 1024), FileOpen::Ok);
            EXPECT_EQ(text, "twelve bytes");
        } else {
            EXPECT_FALSE(std::filesystem::exists(to)) << "the link's file was made";
        }
    }
}

// A copy or a replacement that fails part-way (here the file size limit of the process, as a
// full disk would) leaves the file it was to replace as it was, and no temporary file.
TEST_F(RegularFileTest, AFailureHalfWayLeavesTheReplacedFileWhole) {
    const std::string source(256 * 1024, 's');
    std::ofstream(dir / "big", std::ios::binary) << source;
    std::ofstream(dir / "palette.okl", std::ios::binary) << "the palette in use";
    struct Case {
        const char* what;
        bool (*write)(const std::string& from, const std::string& to);
    } cases[] = {
        {"copy", [](const std::string& from, const std::string& to) { return copyRegularFile(from, to); }},
        {"replace",
         [](const std::string& from, const std::string& to) {
             std::string text;
             return readRegularFile(from, text, 1 << 20) == FileOpen::Ok && replaceFile(to, text);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In a child of its own: the limit is the whole process's.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{64 * 1024, 64 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::_exit(c.write(at("big"), at("palette.okl")) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << "the write failed";
        std::string text;
        EXPECT_EQ(readRegularFile(at("palette.okl"), text, 1024), FileOpen::Ok);
        EXPECT_EQ(text, "the palette in use");
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find("palette.okl."), std::string::npos) << name;
        }
    }
    // Without the limit the copy replaces it, with the permissions of the file it replaced.
    ASSERT_EQ(::chmod(at("palette.okl").c_str(), 0640), 0);
    EXPECT_TRUE(copyRegularFile(at("big"), at("palette.okl")));
    std::string text;
    EXPECT_EQ(readRegularFile(at("palette.okl"), text, 1 << 20), FileOpen::Ok);
    EXPECT_EQ(text, source);
    struct stat st {};
    ASSERT_EQ(::stat(at("palette.okl").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(RegularFileTest, CopiesAndReplacesOnlyRegularFiles) {
    EXPECT_TRUE(copyRegularFile(at("plain.txt"), at("copy.txt")));
    std::string text;
    EXPECT_EQ(readRegularFile(at("copy.txt"), text, 1024), FileOpen::Ok);
    EXPECT_EQ(text, "twelve bytes");
    EXPECT_FALSE(copyRegularFile(at("fifo"), at("from-fifo.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir / "from-fifo.txt"));
    EXPECT_FALSE(copyRegularFile(at("plain.txt"), at("fifo")));

    EXPECT_TRUE(isReplaceable(at("plain.txt")));
    EXPECT_TRUE(isReplaceable(at("missing")));
    EXPECT_FALSE(isReplaceable(at("fifo")));
    EXPECT_FALSE(isReplaceable(at("folder")));
}

}  // namespace
}  // namespace qv::platform
