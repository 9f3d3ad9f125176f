#include "render/offscreen.hpp"

#include <system_error>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <spdlog/spdlog.h>

#include "render/frame_renderer.hpp"
#include "render/world_renderer.hpp"

namespace raft::render {

namespace {

// IMG_Init is not counted (IMG_Quit would pull PNG support from under a window that
// still uses it), so it is started once and left for the process.
bool pngReady() {
    static const bool ready = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    return ready;
}

}  // namespace

struct Offscreen::Impl {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<FrameRenderer> frame;

    ~Impl() {
        frame.reset();  // its textures belong to the renderer
        if (renderer != nullptr) {
            SDL_DestroyRenderer(renderer);
        }
        if (surface != nullptr) {
            SDL_FreeSurface(surface);
        }
    }
};

// The software renderer draws straight into a surface: it needs no video subsystem, no
// display and no SDL_Init, so this works as it is on a headless machine.
Offscreen::Offscreen(glm::ivec2 size) : impl_(std::make_unique<Impl>()) {
    const glm::ivec2 s = glm::max(size, glm::ivec2(1));
    impl_->surface = SDL_CreateRGBSurfaceWithFormat(0, s.x, s.y, 32, SDL_PIXELFORMAT_ARGB8888);
    if (impl_->surface == nullptr) {
        spdlog::error("Offscreen frames are off: no {}x{} surface: {}", s.x, s.y, SDL_GetError());
        return;
    }
    impl_->renderer = SDL_CreateSoftwareRenderer(impl_->surface);
    if (impl_->renderer == nullptr) {
        spdlog::error("Offscreen frames are off: no software renderer: {}", SDL_GetError());
        return;
    }
    SDL_RenderSetLogicalSize(impl_->renderer, static_cast<int>(designSize.x),
                             static_cast<int>(designSize.y));
    impl_->frame = std::make_unique<FrameRenderer>(impl_->renderer);
}

Offscreen::~Offscreen() = default;

void Offscreen::draw(const engine::Engine& engine) {
    if (impl_->frame == nullptr) {
        return;
    }
    impl_->frame->draw(engine);
    // Draw calls may be batched; the surface holds the frame only once they have run.
    SDL_RenderFlush(impl_->renderer);
}

bool Offscreen::savePng(const std::filesystem::path& file) const {
    if (impl_->surface == nullptr) {
        spdlog::error("Cannot write the screenshot '{}': there is no offscreen frame",
                      file.string());
        return false;
    }
    std::error_code error;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), error);
        if (error) {
            spdlog::error("Cannot write the screenshot '{}': {}", file.string(), error.message());
            return false;
        }
    }
    if (!pngReady() || IMG_SavePNG(impl_->surface, file.string().c_str()) != 0) {
        spdlog::error("Cannot write the screenshot '{}': {}", file.string(), IMG_GetError());
        return false;
    }
    return true;
}

SDL_Surface* Offscreen::surface() const {
    return impl_->surface;
}

}  // namespace raft::render
