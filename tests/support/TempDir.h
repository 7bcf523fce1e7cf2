#pragma once
// A fresh temporary folder per test, removed with everything in it afterwards.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace qv::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Writes text to a file in the folder and returns its path.
    std::string write(const std::string& name, const std::string& contents) const;
    static std::string read(const std::string& path);

private:
    std::filesystem::path path_;
};

// Fixture form: every test gets its own folder in tmp.
class TempDirTest : public ::testing::Test {
protected:
    TempDir tmp;
};

// Folder where tests leave artefacts worth looking at (screenshots); from
// QV_TEST_OUTPUT_DIR, else the temp folder. Created on demand.
std::filesystem::path testOutputDir();

}  // namespace qv::test
