/*
 * Sets up the shared view and turns finished frames into PNG files. Each picture asked for ends as
 * one more in `written_` or, through `fail`, one more in `failures_`; the tool's closing line and
 * exit code come from those two counts.
 */
#include "preview_kit.hpp"

#include <cstdio>
#include <fstream>

#include <SDL2/SDL_image.h>

#include "engine/camera.hpp"
#include "engine/shape.hpp"

namespace raft::previews {

void addCameraAndSea(engine::Scene& scene, glm::vec3 lookingAt, float orthographicSize) {
    auto& camera = scene.createObject("Main Camera");
    camera.setTag("MainCamera");
    // Height and setback are equal, so the 45 degree pitch puts `lookingAt` mid-picture; the three
    // numbers change together.
    camera.transform().setLocalPosition(lookingAt + glm::vec3(0.0f, 30.0f, -30.0f));
    camera.transform().setLocalEulerAngles({45.0f, 0.0f, 0.0f});
    camera.addBehaviour<engine::Camera>().orthographicSize = orthographicSize;
    auto& sea = scene.createObject("SeaFloor").addBehaviour<engine::Shape>();
    sea.kind = engine::Shape::Kind::Water;
    sea.size = {90.0f, 0.0f, 90.0f};
    sea.colour = {0.12f, 0.55f, 0.78f, 1.0f};
}

void Folder::write(const render::Offscreen& offscreen, const std::string& name) {
    const std::filesystem::path path = path_ / name;
    std::string error;
    const auto png = offscreen.encodePng(error);
    if (!png) {
        fail(path.string() + ": " + error);
        return;
    }
    std::ofstream out(path, std::ios::binary);
    out << *png;
    // Closing flushes what is still buffered, so the test below also catches a late write error,
    // besides a failed open.
    out.close();
    if (!out) {
        fail(path.string() + ": cannot write the file");
        return;
    }
    ++written_;
}

void Folder::writeZoomed(const render::Offscreen& offscreen, SDL_Rect from, int times,
                         const std::string& name) {
    const std::filesystem::path path = path_ / name;
    SDL_Surface* zoomed = SDL_CreateRGBSurfaceWithFormat(0, from.w * times, from.h * times, 32,
                                                         SDL_PIXELFORMAT_ARGB8888);
    if (zoomed == nullptr) {
        fail(path.string() + ": " + SDL_GetError());
        return;
    }
    SDL_Surface* picture = offscreen.surface();
    SDL_LockSurface(picture);
    SDL_LockSurface(zoomed);
    for (int y = 0; y < zoomed->h; ++y) {
        // `pitch` is in bytes, hence the division by 4 for 32-bit pixels. Pixels are copied raw
        // and unclipped: `from` must lie inside the frame and the frame must share the ARGB
        // layout. With `times` 3, output columns 0 to 2 read source column 0 and column 3 reads
        // column 1.
        const auto* in = static_cast<const Uint32*>(picture->pixels) +
                         (from.y + y / times) * picture->pitch / 4 + from.x;
        auto* out = static_cast<Uint32*>(zoomed->pixels) + y * zoomed->pitch / 4;
        for (int x = 0; x < zoomed->w; ++x) {
            out[x] = in[x / times];
        }
    }
    SDL_UnlockSurface(zoomed);
    SDL_UnlockSurface(picture);
    if (IMG_SavePNG(zoomed, path.c_str()) != 0) {
        fail(path.string() + ": " + IMG_GetError());
    } else {
        ++written_;
    }
    SDL_FreeSurface(zoomed);
}

void Folder::fail(const std::string& problem) {
    std::fprintf(stderr, "raft_previews: %s\n", problem.c_str());
    ++failures_;
}

}  // namespace raft::previews
