// The one open for files the programs read: a FIFO, a folder or a missing file never makes a
// reader wait, and only a regular file is read or copied.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
