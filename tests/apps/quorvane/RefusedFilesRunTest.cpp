// Files the programs read, made FIFOs: opening one for reading would wait for a writer and hold
// the program before its event loop, deaf to SIGTERM. Each program, run as a process, names the
// file on stderr, goes on as if it were missing, leaves it in place and ends on SIGTERM.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "standins/sonar/SonarStandin.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/FreePort.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/TempDir.h"
#include "tests/support/TopsidePorts.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

struct File {
    std::string name;
    std::string text;
};

struct FifoCase {
    std::string what;
    std::string program;
    std::string fifo;          // made a FIFO in the working folder
    std::vector<File> files;   // written beside it
};

bool isFifo(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

void runWithFifo(const FifoCase& c) {
    SCOPED_TRACE(c.what);
    test::TempDir folder;
    for (const File& f : c.files) {
        std::filesystem::create_directories(std::filesystem::path(folder.file(f.name)).parent_path());
        folder.write(f.name, f.text);
    }
    const std::string fifo = folder.file(c.fifo);
    std::filesystem::create_directories(std::filesystem::path(fifo).parent_path());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);

    test::ChildProgram program(c.program, folder, "program");
    ASSERT_TRUE(program.started());
    const std::string named = std::filesystem::path(c.fifo).filename().string() + " is a FIFO";
    std::optional<int> status;
    // Named once it was refused; a program whose start needs the file may end with its message.
    const bool refused = test::waitUntil(
        [&] {
            if (program.err().find(named) != std::string::npos) return true;
            status = program.waitForExit(0);
            return status.has_value();
        },
        60'000);
    EXPECT_TRUE(refused) << "the program never named the FIFO: " << program.err();
    if (!status) {
        program.signal(SIGTERM);
        status = program.waitForExit(60'000);
    }
    EXPECT_TRUE(status.has_value()) << "SIGTERM did not end the program: " << program.err();
    EXPECT_NE(program.err().find(named), std::string::npos) << program.err();
    EXPECT_TRUE(isFifo(fifo)) << "the FIFO was replaced";
}

TEST(RefusedFiles, QuorvaneStartsWithoutAFileThatIsAFifoAndEndsOnSigterm) {
    standin::SonarStandinOptions options;
    options.model.sonarType = 1;
    standin::SonarStandin sonar(options);
    ASSERT_TRUE(sonar.start());
    const std::string settings = test::sonarLinkSections(sonar) + test::topsidePortsAnyFree();
    const FifoCase cases[] = {
        {"the system type file", QUORVANE_PROGRAM, "systemType.ncf", {{"QuorvaneLastCalvex.Okg", settings}}},
        {"the settings file", QUORVANE_PROGRAM, "QuorvaneLastCalvex.Okg", {{"systemType.ncf", "4"}}},
        {"a waterfall palette",
         QUORVANE_PROGRAM,
         "palettes/fifo.okl",
         {{"systemType.ncf", "4"},
          {"QuorvaneLastCalvex.Okg", settings + "[Format]\npaletteLow=fifo.okl\npaletteHigh=fifo.okl\npaletteSB=fifo.okl\n"}}},
    };
    for (const FifoCase& c : cases) runWithFifo(c);
}

// (A tag icon that is a FIFO is read only when the tag box is painted: the window test shows it.)
TEST(RefusedFiles, GlimmarkStartsWithoutATagIndexThatIsAFifoAndEndsOnSigterm) {
    // Nobody serves its link (held, so no parallel test's listener takes it): it retries quietly.
    const test::RefusingLoopbackPort refusing;
    ASSERT_NE(refusing.port(), 0);
    const File settings{"target.ini",
                        "[MAIN]\nPort=" + std::to_string(refusing.port()) + "\n[COVERAGE]\nPort=0\nHost=127.0.0.1\n"};
    const FifoCase cases[] = {
        {"the tag index", GLIMMARK_PROGRAM, "Target Tags/tagIndex.txt", {settings}},
    };
    for (const FifoCase& c : cases) runWithFifo(c);
}

}  // namespace
}  // namespace qv
