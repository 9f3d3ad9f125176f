/*
 * Runs the include checker as a separate process on small source trees and compares its exit code
 * and printed text with what is expected. A case starts from a tree that keeps the orders, adds or
 * replaces a few files, and passes its own options. Exit code 0 goes with a tree in order, 1 with
 * problems found, and 2 with an order file that cannot be read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "run_command.hpp"
#include "scratch_dir.hpp"

// The include check of `make layers` (scripts/layers.py), run on small trees against the
// repository's own orders (src/layers.txt): what climbs is named with its file, line and
// include, and a tree that keeps the orders passes.
namespace {

namespace fs = std::filesystem;

struct LayersCheck : ScratchDirTest {
    LayersCheck() : ScratchDirTest("raft-layers") {}

    // Creates the missing folders and replaces a file already there. The stream is a temporary, so
    // the file is flushed and closed when the statement ends, before the script can read it.
    void write(const std::string& path, const std::string& text) {
        const fs::path file = dir / path;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    // The command changes into the scratch directory first, so "src" and an order file named in
    // the arguments are found there, while the script itself comes from the repository. The
    // arguments are added unquoted so that the shell splits "--only game" into two words.
    ProcessResult check(const std::string& arguments) {
        return runCommand(
            "cd '" + dir.string() +
            "' && /usr/bin/python3 " RAFT_SOURCE_DIR "/scripts/layers.py --root src " + arguments);
    }
};

using Files = std::vector<std::pair<std::string, std::string>>;

// Files every case starts from: each floor and game folder including only downwards, by
// floor, beside the file and through the files directly in game/.
const Files keepsTheOrders = {
    {"src/engine/scene.hpp", "#pragma once\n#include <vector>\n#include \"engine/time.hpp\"\n"},
    {"src/engine/time.hpp", "#pragma once\n"},
    {"src/game/scene_links.hpp", "#pragma once\n#include \"engine/scene.hpp\"\n"},
    {"src/game/state/data_controller.hpp", "#pragma once\n#include \"game/scene_links.hpp\"\n"},
    {"src/game/flow/game_controller.cpp",
     "#include \"game/state/data_controller.hpp\"\n#include \"../crew/crew.hpp\"\n"},
    {"src/game/crew/crew.hpp", "#pragma once\n"},
    {"src/render/window.hpp", "#pragma once\n#include \"game/flow/game_controller.hpp\"\n"},
    {"src/app/main.cpp", "#include \"render/window.hpp\"\n#include \"scenes/scenes.hpp\"\n"},
};

TEST_F(LayersCheck, NamesEachIncludeThatClimbs) {
    struct Case {
        const char* what;
        Files added;
        const char* arguments;
        int exitCode;
        // Pieces of text that must appear somewhere in the output; their order is not checked.
        std::vector<std::string> says;
        // Text that must be absent, or null when there is nothing to rule out. The "--only" cases
        // use it to show that the other order's climb goes unreported.
        const char* neverSays;
    };
    const std::vector<Case> cases = {
        {"a tree that keeps the orders", {}, "", 0, {"no include climbs"}, "up to"},
        {"an engine file that includes a game header",
         {{"src/engine/random.cpp",
           "#include <cstdint>\n\n#include \"game/state/data_controller.hpp\"\n"}},
         "",
         1,
         {"src/engine/random.cpp:3: includes \"game/state/data_controller.hpp\", from engine up "
          "to game\n",
          "layers: 1 problem in "},
         "no include climbs"},
        {"a climb by a path beside the file",
         {{"src/device/clock.cpp", "  #  include \"../render/window.hpp\"\n"}},
         "",
         1,
         {"src/device/clock.cpp:1: includes \"../render/window.hpp\", from device up to render\n"},
         nullptr},
        {"a game folder that includes one above it",
         {{"src/game/state/economy.cpp", "#include \"game/crew/crew.hpp\"\n"},
          {"src/game/scene_links.hpp", "#include \"game/motion/auto_rotate.hpp\"\n"}},
         "",
         1,
         {"src/game/state/economy.cpp:1: includes \"game/crew/crew.hpp\", from game/state up to "
          "game/crew\n",
          "src/game/scene_links.hpp:1: includes \"game/motion/auto_rotate.hpp\", from game/state "
          "up to game/motion\n",
          "layers: 2 problems in "},
         nullptr},
        {"a folder that is on no floor, and one on no line of game",
         {{"src/net/socket.cpp", "\n"}, {"src/game/weather/rain.cpp", "\n"}},
         "",
         1,
         {"src/net/socket.cpp: in no floor of the order\n",
          "src/game/weather/rain.cpp: in no folder of the 'game:' order\n"},
         nullptr},
        {"the game's folders alone",
         {{"src/engine/random.cpp", "#include \"game/state/data_controller.hpp\"\n"},
          {"src/game/state/economy.cpp", "#include \"game/crew/crew.hpp\"\n"}},
         "--only game",
         1,
         {"from game/state up to game/crew", "layers (game): 1 problem in "},
         "from engine up to game"},
        {"the floors alone",
         {{"src/engine/random.cpp", "#include \"game/state/data_controller.hpp\"\n"},
          {"src/game/state/economy.cpp", "#include \"game/crew/crew.hpp\"\n"}},
         "--only floors",
         1,
         {"from engine up to game", "layers (floors): 1 problem in "},
         "up to game/crew"},
        {"an order that does not read",
         {{"layers.txt", "floors: engine game\ngame state flow\n"}},
         "--order layers.txt",
         2,
         {"layers.txt:2: expected 'name: lowest ... highest', each once"},
         "no include climbs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, files added by one case would stay and their climbs would be counted in
        // the next. Removing the directory itself is fine, as write creates it again.
        fs::remove_all(dir);
        for (const auto& [path, text] : keepsTheOrders) {
            write(path, text);
        }
        // Written after the common files so that an added file with the same path takes the place
        // of the common one, as scene_links.hpp does.
        for (const auto& [path, text] : c.added) {
            write(path, text);
        }
        const ProcessResult result = check(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        for (const std::string& line : c.says) {
            // The whole output goes into the failure message, since a missing piece alone would
            // not tell what the script printed instead.
            EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
        }
        if (c.neverSays != nullptr) {
            EXPECT_EQ(result.output.find(c.neverSays), std::string::npos) << result.output;
        }
    }
}

}  // namespace
