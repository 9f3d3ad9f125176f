#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <SDL2/SDL.h>

typedef struct _TTF_Font TTF_Font;

namespace raft::render {

// White text textures made with SDL_ttf, tinted at each draw, so a label is rendered again
// only when its text, pixel size or weight changes. Entries and opened fonts unused for a
// few seconds are freed, so texts that change every frame (a countdown) stay bounded.
class TextCache {
  public:
    using Clock = std::chrono::steady_clock;

    enum class Align { Left, Center, Right };  // of the lines of a text with line breaks

    struct Text {
        SDL_Texture* texture = nullptr;
        int width = 0;  // pixels
        int height = 0;
    };

    TextCache(SDL_Renderer* renderer, std::string regularFontPath, std::string boldFontPath);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The text at a pixel size, or nullptr when there is nothing to draw (empty text, no
    // font). The pointer holds until the next endFrame.
    const Text* get(std::string_view text, int pixelSize, bool bold, Align align = Align::Center);
    // The largest pixel size, at most `pixelSize`, at which the text fits `maxWidth` pixels,
    // with line breaks added between words where it had to wrap. A single line shrinks down
    // to `floorSize` first; then, when `wrap` allows, the text breaks into lines whose
    // height fits `maxHeight` (one line always may); then it shrinks further, to the
    // smallest size there is (a text too wide even then says so). The text is the caller's own when
    // nothing was added. The pointer holds until the next endFrame.
    struct Fitted {
        int pixelSize = 0;
        std::string text;
        bool fits = true;  // false: too wide even at the smallest size
    };
    const Fitted* fit(std::string_view text, int pixelSize, bool bold, int maxWidth, int maxHeight,
                      bool wrap, int floorSize);
    static constexpr int smallestPixelSize = 4;
    // Frees entries and fonts last used longer ago than `keepFor`; once a frame.
    void endFrame(Clock::time_point now = Clock::now());

    std::size_t size() const { return entries_.size(); }
    std::size_t fontCount() const { return fonts_.size(); }
    static constexpr std::chrono::seconds keepFor{3};
    // Past this many entries the oldest go at once, whatever their age.
    static constexpr std::size_t maxEntries = 512;

  private:
    struct Entry {
        Text text;
        Clock::time_point lastUsed;
    };
    struct Font {
        TTF_Font* font = nullptr;
        Clock::time_point lastUsed;
    };

    struct FitEntry {
        Fitted fitted;
        Clock::time_point lastUsed;
    };

    TTF_Font* font(int pixelSize, bool bold);
    void evictOldest(std::size_t count);
    // The widest line's width of a text at a size, in pixels; nullopt without a font.
    std::optional<int> widthOf(std::string_view text, int pixelSize, bool bold);
    // The text with line breaks between words so that no line is wider than `maxWidth`
    // where a word allows it; its line count in `lines`.
    std::string wrapped(std::string_view text, int pixelSize, bool bold, int maxWidth, int& lines);

    SDL_Renderer* renderer_;
    std::string paths_[2];  // regular, bold
    bool missing_[2] = {false, false};
    bool ready_ = false;  // TTF_Init succeeded
    Clock::time_point now_;
    std::unordered_map<std::string, Entry> entries_;
    std::unordered_map<std::string, FitEntry> fits_;
    std::map<std::pair<int, bool>, Font> fonts_;
    std::string key_;  // scratch
};

}  // namespace raft::render
