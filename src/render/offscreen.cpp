#include "render/offscreen.hpp"

#include <new>
#include <string>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "render/frame_renderer.hpp"
#include "render/world_renderer.hpp"

namespace raft::render {

namespace {

// SDL_image, opened at the first screenshot: linked in, it and its image codecs would sit
// in the memory of every run for the few that write a picture. IMG_Init is not counted
// (IMG_Quit would pull PNG support from under a window that still uses it), so it is
// started once and left for the process.
using SavePng = int (*)(SDL_Surface*, SDL_RWops*, int);
SavePng pngWriter() {
    static const SavePng writer = []() -> SavePng {
        void* library = SDL_LoadObject("libSDL2_image-2.0.so.0");
        if (library == nullptr) {
            return nullptr;
        }
        using Init = int (*)(int);
        auto* init = reinterpret_cast<Init>(SDL_LoadFunction(library, "IMG_Init"));
        auto* save = reinterpret_cast<SavePng>(SDL_LoadFunction(library, "IMG_SavePNG_RW"));
        if (init == nullptr || save == nullptr || (init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
            return nullptr;
        }
        return save;
    }();
    return writer;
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
Offscreen::Offscreen(glm::ivec2 size, const std::vector<engine::SpriteArt>& art)
    : impl_(std::make_unique<Impl>()) {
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
    impl_->frame = std::make_unique<FrameRenderer>(impl_->renderer, art);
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

std::optional<std::string> Offscreen::encodePng(std::string& error) const {
    if (impl_->surface == nullptr) {
        error = "there is no offscreen frame";
        return std::nullopt;
    }
    const SavePng savePng = pngWriter();
    if (savePng == nullptr) {
        error = fmt::format("no PNG support: {}", IMG_GetError());
        return std::nullopt;
    }
    // Into memory through a stream of our own: SDL_image does not always report a short
    // write to a file, so the caller writes the bytes and checks them itself.
    std::string png;
    SDL_RWops* stream = SDL_AllocRW();
    if (stream == nullptr) {
        error = SDL_GetError();
        return std::nullopt;
    }
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->hidden.unknown.data1 = &png;
    stream->size = [](SDL_RWops* rw) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(rw->hidden.unknown.data1)->size());
    };
    // Appends only: the PNG writer never seeks back.
    stream->seek = [](SDL_RWops* rw, Sint64 offset, int whence) -> Sint64 {
        const auto size =
            static_cast<Sint64>(static_cast<std::string*>(rw->hidden.unknown.data1)->size());
        const bool here = (whence == RW_SEEK_CUR || whence == RW_SEEK_END) && offset == 0;
        const bool atEnd = whence == RW_SEEK_SET && offset == size;
        return here || atEnd ? size : SDL_SetError("the PNG stream cannot seek");
    };
    stream->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    stream->write = [](SDL_RWops* rw, const void* data, size_t size, size_t count) -> size_t {
        auto* out = static_cast<std::string*>(rw->hidden.unknown.data1);
        if (size == 0 || count > out->max_size() / size) {
            return 0;
        }
        try {
            out->append(static_cast<const char*>(data), size * count);
        } catch (const std::bad_alloc&) {
            SDL_SetError("out of memory");
            return 0;
        }
        return count;
    };
    stream->close = [](SDL_RWops* rw) -> int {
        SDL_FreeRW(rw);
        return 0;
    };
    const int result = savePng(impl_->surface, stream, 0);
    SDL_RWclose(stream);
    if (result != 0) {
        error = IMG_GetError();
        return std::nullopt;
    }
    return png;
}

SDL_Surface* Offscreen::surface() const {
    return impl_->surface;
}

}  // namespace raft::render
