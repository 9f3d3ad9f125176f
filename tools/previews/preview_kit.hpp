#pragma once

#include <filesystem>
#include <string>

#include <SDL2/SDL.h>
#include <glm/glm.hpp>

#include "engine/scene.hpp"
#include "render/offscreen.hpp"
#include "scenes/sprite_art.hpp"

// What the preview drawings share: the game's camera angle over its sea, and the folder the
// pictures go to, which remembers a picture it could not write so the tool can say so.
namespace raft::previews {

constexpr float frame = 1.0f / 60.0f;

// The main scene's camera, 30 units up and 30 back from `lookingAt` at 45 degrees, with
// `orthographicSize` as its half height, over the game's sea.
void addCameraAndSea(engine::Scene& scene, glm::vec3 lookingAt = {},
                     float orthographicSize = 12.0f);

class Folder {
  public:
    explicit Folder(std::filesystem::path path) : path_(std::move(path)) {}

    // The frame as it was drawn, to `name` in the folder.
    void write(const render::Offscreen& offscreen, const std::string& name);
    // A piece of the frame blown up by whole pixels, to look at what a phone shows.
    void writeZoomed(const render::Offscreen& offscreen, SDL_Rect from, int times,
                     const std::string& name);
    // Something that is not a picture went wrong in a drawing; said at once, counted.
    void fail(const std::string& problem);

    int failures() const { return failures_; }
    int written() const { return written_; }

  private:
    std::filesystem::path path_;
    int failures_ = 0;
    int written_ = 0;
};

// One drawing per family of models; each writes its pictures into the folder.
void drawCrew(Folder& folder, float gameSeconds);
void drawSharks(Folder& folder);
void drawIslands(Folder& folder);
void drawRafts(Folder& folder);
void drawEmote(Folder& folder);

}  // namespace raft::previews
