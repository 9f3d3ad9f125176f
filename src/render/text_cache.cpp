/*
 * Turns strings into white SDL textures through SDL_ttf and works out the size and line breaks at
 * which a string fits a box. A caller such as drawLabel asks fit for a size and a text, then hands
 * both to get for the texture. Both rely on font, which opens a size and weight on first use.
 * Textures, fitting results and fonts sit in three maps whose entries are stamped with now_ when
 * used. endFrame moves that clock on and drops what has gone unused, so without it nothing ages.
 */
#include "render/text_cache.hpp"

#include <algorithm>
#include <vector>

#include <SDL2/SDL_ttf.h>
#include <spdlog/spdlog.h>

namespace raft::render {

TextCache::TextCache(SDL_Renderer* renderer, std::string regularFontPath, std::string boldFontPath)
    : renderer_(renderer),
      paths_{std::move(regularFontPath), std::move(boldFontPath)},
      now_(Clock::now()) {
    // SDL_ttf counts its initialisations, so every cache holds one of its own.
    ready_ = TTF_Init() == 0;
    if (!ready_) {
        spdlog::error("Text is off: SDL_ttf did not start: {}", TTF_GetError());
    }
}

// The textures belong to the renderer passed in, so the cache has to be destroyed while that
// renderer still exists.
TextCache::~TextCache() {
    for (auto& [key, entry] : entries_) {
        if (entry.text.texture != nullptr) {
            SDL_DestroyTexture(entry.text.texture);
        }
    }
    // Fonts are closed before TTF_Quit, since SDL_ttf must still be running to free them.
    for (auto& [key, f] : fonts_) {
        TTF_CloseFont(f.font);
    }
    if (ready_) {
        TTF_Quit();
    }
}

// Returns the open font for a size and weight, or nullptr once the regular file has failed to
// open. A path that failed is remembered in missing_ and not tried again, so the error is logged
// once rather than each frame.
TTF_Font* TextCache::font(int pixelSize, bool bold) {
    const auto key = std::make_pair(pixelSize, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        it->second.lastUsed = now_;
        return it->second.font;
    }
    // Bold falls back to the regular file once the bold one is known to be missing.
    const int which = bold && !missing_[1] ? 1 : 0;
    if (missing_[which]) {
        return nullptr;
    }
    TTF_Font* opened = TTF_OpenFont(paths_[which].c_str(), pixelSize);
    if (opened == nullptr) {
        missing_[which] = true;
        if (which == 1) {
            spdlog::error("No bold font at '{}' ({}); bold text uses the regular font", paths_[1],
                          TTF_GetError());
            // missing_[1] is now set, so this second call picks the regular path and cannot
            // recurse again.
            return font(pixelSize, bold);
        }
        spdlog::error("No font at '{}' ({}); text is not drawn", paths_[0], TTF_GetError());
        return nullptr;
    }
    // The regular file stands in for bold, so SDL_ttf thickens the glyphs. The font is stored
    // under the bold key, apart from the plain one of the same size, so the style does not leak
    // into regular text.
    if (bold && which == 0) {
        TTF_SetFontStyle(opened, TTF_STYLE_BOLD);
    }
    fonts_[key] = {opened, now_};
    return opened;
}

const TextCache::Text* TextCache::get(std::string_view text, int pixelSize, bool bold,
                                      Align align) {
    if (!ready_ || text.empty() || pixelSize <= 0) {
        return nullptr;
    }
    const bool multiline = text.find('\n') != std::string_view::npos;
    // Size and weight lead the key: "Hi" at 24 bold gives "24b-Hi", and a centred "A\nB" gives
    // "24b1A\nB".
    key_.clear();
    key_ += std::to_string(pixelSize);
    key_ += bold ? 'b' : 'r';
    // Alignment only changes the texture of a text with several lines.
    key_ += multiline ? static_cast<char>('0' + static_cast<int>(align)) : '-';
    key_ += text;
    if (auto it = entries_.find(key_); it != entries_.end()) {
        it->second.lastUsed = now_;
        // A hit does not need the font, but keeping it fresh spares reopening the file when a text
        // of this size changes.
        if (auto f = fonts_.find({pixelSize, bold}); f != fonts_.end()) {
            f->second.lastUsed = now_;
        }
        // A null texture marks a string that failed to render before; it is neither retried nor
        // logged again while the entry lives.
        return it->second.text.texture != nullptr ? &it->second.text : nullptr;
    }

    TTF_Font* f = font(pixelSize, bold);
    if (f == nullptr) {
        return nullptr;
    }
    // A string_view need not end in a null character, which SDL_ttf's C strings require.
    const std::string owned(text);
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = nullptr;
    if (multiline) {
        TTF_SetFontWrappedAlign(f, align == Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                   : align == Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                           : TTF_WRAPPED_ALIGN_CENTER);
        // A wrap width of 0 breaks at newlines alone; breaks for width were already put in by fit.
        surface = TTF_RenderUTF8_Blended_Wrapped(f, owned.c_str(), white, 0);
    } else {
        surface = TTF_RenderUTF8_Blended(f, owned.c_str(), white);
    }
    if (surface == nullptr) {
        // Not a missing font: one bad string (invalid UTF-8, say) should not stop the rest.
        spdlog::warn("Could not render the text '{}': {}", owned, TTF_GetError());
        entries_[key_] = {Text{}, now_};
        return nullptr;
    }
    Text made{SDL_CreateTextureFromSurface(renderer_, surface), surface->w, surface->h};
    SDL_FreeSurface(surface);
    if (made.texture == nullptr) {
        spdlog::warn("Could not upload the text '{}': {}", owned, SDL_GetError());
        // Nothing is stored here, so the next call tries the upload again.
        return nullptr;
    }
    SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
    // Copied one to one onto whole output pixels: nothing for a filter to do but cost.
    SDL_SetTextureScaleMode(made.texture, SDL_ScaleModeNearest);
    if (entries_.size() >= maxEntries) {
        // Makes room before the new entry goes in, a quarter at a time so the sort is not repeated
        // for each new text: at 512 entries, 512 / 4 + 1 = 129 go.
        evictOldest(entries_.size() / 4 + 1);
    }
    auto [it, inserted] = entries_.emplace(key_, Entry{made, now_});
    (void)inserted;
    return &it->second.text;
}

std::optional<int> TextCache::widthOf(std::string_view text, int pixelSize, bool bold) {
    TTF_Font* f = font(pixelSize, bold);
    if (f == nullptr) {
        return std::nullopt;
    }
    int widest = 0;
    std::size_t start = 0;
    // The <= lets an empty last line through, and start = end + 1 then ends the loop: for "ab\ncd"
    // start runs 0, 3, 6.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line(text.substr(start, end - start));
        int w = 0;
        int h = 0;
        if (!line.empty() && TTF_SizeUTF8(f, line.c_str(), &w, &h) == 0) {
            widest = std::max(widest, w);
        }
        start = end + 1;
    }
    return widest;
}

// Fills lines greedily, word by word. Existing newlines and blank lines stay, while runs of spaces
// shrink to one. With maxWidth 100, if "one two" measures 70 and "one two three" 120, the result
// is "one two\nthree" and lines is 2.
std::string TextCache::wrapped(std::string_view text, int pixelSize, bool bold, int maxWidth,
                               int& lines) {
    std::string out;
    lines = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view paragraph = text.substr(start, end - start);
        std::string line;
        std::size_t word = 0;
        auto flush = [&] {
            out += (lines > 0 ? "\n" : "") + line;
            ++lines;
            line.clear();
        };
        while (word <= paragraph.size()) {
            const std::size_t space = std::min(paragraph.find(' ', word), paragraph.size());
            const std::string_view next = paragraph.substr(word, space - word);
            if (!next.empty()) {
                const std::string joined =
                    line.empty() ? std::string(next) : line + " " + std::string(next);
                // An empty line takes its word whatever the width, so an overlong word gets a line
                // of its own and the caller must check the result.
                if (line.empty() || widthOf(joined, pixelSize, bold).value_or(0) <= maxWidth) {
                    line = joined;
                } else {
                    flush();
                    line = std::string(next);
                }
            }
            word = space + 1;
        }
        flush();
        start = end + 1;
    }
    return out;
}

// Tries the text as it stands, then shrunk to the floor, then wrapped from full size down to the
// floor, then both ways below it. The answer is cached under all the inputs, because each trial
// measures text.
const TextCache::Fitted* TextCache::fit(std::string_view text, int pixelSize, bool bold,
                                        int maxWidth, int maxHeight, bool wrap, int floorSize) {
    if (!ready_ || text.empty() || pixelSize <= 0) {
        return nullptr;
    }
    key_.clear();
    key_ += std::to_string(pixelSize) + (bold ? 'b' : 'r') + (wrap ? 'w' : '-');
    key_ += std::to_string(maxWidth) + 'x' + std::to_string(maxHeight) + ':' +
            std::to_string(floorSize) + ':';
    key_ += text;
    if (auto it = fits_.find(key_); it != fits_.end()) {
        it->second.lastUsed = now_;
        return &it->second.fitted;
    }
    const std::string key = key_;
    // std::clamp needs its bounds in order, so pixelSize must be at least smallestPixelSize;
    // drawLabel returns early for less.
    const int floor = std::clamp(floorSize, smallestPixelSize, pixelSize);
    auto fits = [&](std::string_view t, int size) {
        // Without a font the width counts as 0, so the text passes unchanged and get then returns
        // nullptr for it.
        return widthOf(t, size, bold).value_or(0) <= maxWidth;
    };
    Fitted result{pixelSize, std::string(text)};
    auto lineSkip = [&](int size) {
        TTF_Font* f = font(size, bold);
        return f != nullptr ? TTF_FontLineSkip(f) : size;
    };
    // Width is close to proportional to the size: start from that guess, then step down.
    auto shrunk = [&](int from, int to) -> std::optional<int> {
        const int wide = widthOf(text, from, bold).value_or(0);
        // A text 500 wide at size 40 in a 300 box starts at 40 * 300 / 500 = 24. The loops below
        // correct the guess both ways, up while the next size still fits, then down while this one
        // does not.
        int size = std::clamp(wide > 0 ? from * maxWidth / wide : from, to, from);
        while (size < from && fits(text, size + 1)) {
            ++size;
        }
        while (size > to && !fits(text, size)) {
            --size;
        }
        return fits(text, size) ? std::optional<int>(size) : std::nullopt;
    };
    auto wrappedAt = [&](int size) -> std::optional<std::string> {
        int lines = 0;
        std::string broken = wrapped(text, size, bold, maxWidth, lines);
        // The width is checked again because a single word may still be too wide. Three lines with
        // a skip of 20 need a maxHeight of 60.
        if (fits(broken, size) && (lines <= 1 || lines * lineSkip(size) <= maxHeight)) {
            return broken;
        }
        return std::nullopt;
    };
    // Only width is tested here, so a text that is narrow enough keeps its size whatever its
    // height.
    if (!fits(text, pixelSize)) {
        bool done = false;
        if (auto size = shrunk(pixelSize, floor)) {
            result.pixelSize = *size;
            done = true;
        }
        // Starts again from the full size, since broken lines may fit at a larger size than the
        // whole text did.
        for (int size = pixelSize; wrap && !done && size >= floor; --size) {
            if (auto broken = wrappedAt(size)) {
                result = {size, std::move(*broken)};
                done = true;
            }
        }
        for (int size = floor - 1; !done && size >= smallestPixelSize; --size) {
            if (fits(text, size)) {
                result.pixelSize = size;
                done = true;
            } else if (wrap) {
                if (auto broken = wrappedAt(size)) {
                    result = {size, std::move(*broken)};
                    done = true;
                }
            }
        }
        if (!done) {
            // The text keeps its own line breaks, and drawLabel clips it to the box when fits is
            // false.
            result.pixelSize = smallestPixelSize;
            result.fits = false;
        }
    }
    auto [it, inserted] = fits_.insert_or_assign(key, FitEntry{std::move(result), now_});
    (void)inserted;
    return &it->second.fitted;
}

// Keys are copied out so that erasing does not disturb the list, and partial_sort orders just the
// oldest count of them.
void TextCache::evictOldest(std::size_t count) {
    std::vector<std::pair<Clock::time_point, std::string>> byAge;
    byAge.reserve(entries_.size());
    for (const auto& [key, entry] : entries_) {
        byAge.emplace_back(entry.lastUsed, key);
    }
    count = std::min(count, byAge.size());
    std::partial_sort(byAge.begin(), byAge.begin() + static_cast<std::ptrdiff_t>(count),
                      byAge.end());
    for (std::size_t i = 0; i < count; ++i) {
        auto it = entries_.find(byAge[i].second);
        if (it->second.text.texture != nullptr) {
            SDL_DestroyTexture(it->second.text.texture);
        }
        entries_.erase(it);
    }
}

void TextCache::endFrame(Clock::time_point now) {
    // Uses in the coming frame are stamped with this time, so one frame's entries share an age.
    now_ = now;
    std::erase_if(fits_, [&](auto& item) { return now - item.second.lastUsed > keepFor; });
    if (fits_.size() > maxEntries) {
        fits_.clear();  // a text that changes every frame and never fits: start over
    }
    std::erase_if(entries_, [&](auto& item) {
        if (now - item.second.lastUsed <= keepFor) {
            return false;
        }
        if (item.second.text.texture != nullptr) {
            // The map holds a raw pointer, so the texture must be destroyed before its entry is
            // erased.
            SDL_DestroyTexture(item.second.text.texture);
        }
        return true;
    });
    std::erase_if(fonts_, [&](auto& item) {
        if (now - item.second.lastUsed <= keepFor) {
            return false;
        }
        TTF_CloseFont(item.second.font);
        return true;
    });
}

}  // namespace raft::render
