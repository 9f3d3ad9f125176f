#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include "preview_kit.hpp"

// Draws the game's models offscreen into a folder to look at by eye: the crew in every clip,
// the sharks, the islands, every raft and the emote bubble. Nothing here is checked; the
// model tests do that. `make previews DIR=folder` runs it.
int main(int argc, char** argv) {
    using raft::previews::Folder;
    std::string directory;
    std::vector<std::string> only;
    float crewSeconds = 0.7f;
    const std::map<std::string, std::function<void(Folder&)>> drawings{
        {"crew", [&](Folder& f) { raft::previews::drawCrew(f, crewSeconds); }},
        {"sharks", raft::previews::drawSharks},
        {"islands", raft::previews::drawIslands},
        {"rafts", raft::previews::drawRafts},
        {"emote", raft::previews::drawEmote},
    };
    std::vector<std::string> names;
    for (const auto& entry : drawings) {
        names.push_back(entry.first);
    }

    CLI::App cli{"Draws the game's models into a folder as PNG pictures.", "raft_previews"};
    cli.add_option("DIR", directory, "The folder for the pictures (made when missing)")->required();
    cli.add_option("MODELS", only, "Only these: crew, sharks, islands, rafts, emote")
        ->check(CLI::IsMember(names));
    cli.add_option("--crew-seconds", crewSeconds,
                   "Seconds of play before the crew's game.png is taken")
        ->check(CLI::Range(0.0f, 60.0f));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return cli.exit(error) == 0 ? 0 : 2;
    }

    std::error_code made;
    std::filesystem::create_directories(directory, made);
    if (made || !std::filesystem::is_directory(directory)) {
        std::fprintf(stderr, "raft_previews: cannot make the folder '%s': %s\n", directory.c_str(),
                     made ? made.message().c_str() : "not a folder");
        return 1;
    }
    // The scenes say each time they start; only trouble is worth reading here.
    spdlog::set_level(spdlog::level::warn);
    Folder folder(directory);
    for (const auto& [name, draw] : drawings) {
        if (only.empty() || std::find(only.begin(), only.end(), name) != only.end()) {
            try {
                draw(folder);
            } catch (const std::exception& error) {
                folder.fail(name + ": " + error.what());
            }
        }
    }
    std::printf("raft_previews: %d picture(s) in %s\n", folder.written(), directory.c_str());
    return folder.failures() == 0 ? 0 : 1;
}
