#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_command.hpp"
#include "scratch_dir.hpp"

// The scripts that install the packages and build the browser's libraries, run against
// stand-ins for the tools they call, put first on PATH: no package is installed and
// nothing is built.
namespace {

namespace fs = std::filesystem;

struct BuildScripts : ScratchDirTest {
    BuildScripts() : ScratchDirTest("raft-scripts") {}

    fs::path bin() const { return dir / "bin"; }

    // A stand-in for `name`: a bash script with this body.
    void tool(const std::string& name, const std::string& body) {
        fs::create_directories(bin());
        const fs::path file = bin() / name;
        std::ofstream(file) << "#!/bin/bash\n" << body << "\n";
        fs::permissions(file, fs::perms::owner_all, fs::perm_options::add);
    }

    ProcessResult run(const std::string& command) {
        return runCommand("cd '" + dir.string() + "' && env -u RAFT_WEB_DEPS_PREFIX PATH='" +
                          bin().string() + ":'\"$PATH\" XDG_CACHE_HOME='" +
                          (dir / "cache").string() + "' " + command);
    }
};

// Every package is installed, and the libraries' sources have version 1.0-1.
const char* const installed =
    R"sh(case "$2" in *Status*) echo "install ok installed" ;; *) echo 3.0-1 ;; esac)sh";
const char* const oneVersion = R"sh(echo "Package: $3"; echo "Version: 1.0-1")sh";
const char* const emccVersion = R"sh(echo "emcc (stand-in) 3.1.6 ()")sh";

TEST_F(BuildScripts, TheWebLibrariesKeyIsReadWholeAndEveryFailureIsSaid) {
    if (std::system("grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ || "
                    "grep -qs '^deb-src' /etc/apt/sources.list") != 0) {
        GTEST_SKIP() << "apt has no source packages here (scripts/build-web-deps.sh adds them)";
    }
    const std::string script = "bash " RAFT_SOURCE_DIR "/scripts/build-web-deps.sh --prefix";
    tool("dpkg-query", installed);
    tool("apt-cache", oneVersion);
    tool("emcc", emccVersion);
    const ProcessResult plain = run(script);
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    ASSERT_NE(plain.output.find((dir / "cache" / "raft-web-deps").string()), std::string::npos)
        << plain.output;

    struct Case {
        const char* what;
        const char* tool;
        const char* body;
        int exitCode;      // 0: the same prefix as above is printed
        const char* says;  // on a failure, in what is printed
    };
    // A busy machine schedules the reader of a pipe before its writer has finished: the
    // writer's later lines meet a closed pipe.
    const std::vector<Case> cases = {
        {"emcc writes more after its first line", "emcc",
         R"sh(echo "emcc (stand-in) 3.1.6 ()"; sleep 0.3; seq 2000)sh", 0, ""},
        {"apt-cache writes more after the version", "apt-cache",
         R"sh(echo "Version: 1.0-1"; sleep 0.2; seq 2000)sh", 0, ""},
        {"emcc fails", "emcc", "exit 3", 1, "'emcc --version' failed"},
        {"a tool fails without a word", "sha256sum", "exit 4", 4, "failed (exit 4)"},
        {"apt knows no such source package", "apt-cache", "exit 100", 1,
         "apt knows no source package 'freetype'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tool("dpkg-query", installed);
        tool("apt-cache", oneVersion);
        tool("emcc", emccVersion);
        fs::remove(bin() / "sha256sum");
        tool(c.tool, c.body);
        const ProcessResult result = run(script);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        if (c.exitCode == 0) {
            EXPECT_EQ(result.output, plain.output);
        } else {
            EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
        }
    }
}

// Another apt holding its lock (an update at boot, a second terminal) is waited for, as
// long as APT_LOCK_WAIT allows; apt-get alone stops at once.
TEST_F(BuildScripts, InstallingWaitsForAnotherAptToFinish) {
    // libgtest-dev is missing; apt-get is a stand-in that finds the lock held for its first
    // `busy` runs and writes down each run's arguments.
    tool("dpkg-query",
         R"sh(case "$3" in libgtest-dev) exit 1 ;; *) echo "install ok installed" ;; esac)sh");
    tool("sudo", R"sh(exec "$@")sh");
    tool("apt-get", R"sh(n=$(( $(cat runs 2>/dev/null || echo 0) + 1 )); echo $n > runs
echo "$*" >> calls
if [ $n -le "$BUSY" ]; then
  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 9 (apt-get)" >&2
  exit 100
fi)sh");
    struct Case {
        const char* what;
        int busy;
        int wait;  // APT_LOCK_WAIT
        int exitCode;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"free at once", 0, 600, 0, "Installing: libgtest-dev"},
        {"busy, then free", 1, 600, 0, "another apt holds its lock; waiting for it"},
        {"busy for longer than the wait", 1000, 3, 100, "Could not get lock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir / "runs");
        fs::remove(dir / "calls");
        const ProcessResult result =
            run("BUSY=" + std::to_string(c.busy) + " APT_LOCK_WAIT=" + std::to_string(c.wait) +
                " bash " RAFT_SOURCE_DIR "/scripts/install-deps.sh");
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
        std::ifstream in(dir / "calls");
        std::string last;
        for (std::string line; std::getline(in, line);) {
            EXPECT_NE(line.find("-o DPkg::Lock::Timeout=" + std::to_string(c.wait)),
                      std::string::npos)
                << line;
            last = line;
        }
        if (c.exitCode == 0) {
            EXPECT_NE(last.find("install -y -qq --no-install-recommends libgtest-dev"),
                      std::string::npos)
                << last;
        }
    }
}

}  // namespace
