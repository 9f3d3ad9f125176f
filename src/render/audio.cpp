#include "render/audio.hpp"

#include <SDL.h>
#include <SDL_loadso.h>
#include <SDL_mixer.h>
#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#if !defined(__EMSCRIPTEN__)
#include <future>
#endif
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <spdlog/spdlog.h>

#include "engine/audio_source.hpp"
#include "engine/engine.hpp"
#include "render/synth.hpp"

#if !defined(__EMSCRIPTEN__)
namespace {

// ALSA's own error lines, into the log at debug level.
extern "C" void alsaToLog(const char* file, int line, const char* function, int error,
                          const char* format, ...) {
    std::array<char, 512> text{};
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    spdlog::debug("alsa: {} ({}:{} {}, error {})", text.data(), file != nullptr ? file : "?", line,
                  function != nullptr ? function : "?", error);
}

}  // namespace
#endif

namespace raft::render {

namespace {

#if !defined(__EMSCRIPTEN__)
// On a machine without a sound card ALSA writes a dozen lines to the terminal while SDL
// looks for a device; our one line says it better. SDL opens the same library, so its
// error handler set here is the one SDL's calls meet.
void quietAlsa() {
    static const bool quiet = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (alsa == nullptr) {
            return false;
        }
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        auto* setHandler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        return setHandler != nullptr && setHandler(alsaToLog) == 0;
    }();
    (void)quiet;
}
#endif

struct Clips {
    synth::Pcm music;
    synth::Pcm catchSound;
    double milliseconds = 0.0;
};

#if !defined(__EMSCRIPTEN__)
Clips synthesise() {
    const auto started = std::chrono::steady_clock::now();
    Clips clips{synth::music(), synth::catchSound(), 0.0};
    clips.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    return clips;
}
#endif

// SDL_mixer, opened once a sound device is there. Linked in, it would bring its whole tree
// of codecs and sound servers (fluidsynth, jack, pulse, FLAC, mp3 ...) into every run, a
// headless one's too, for megabytes of memory that a game without sound never uses. A
// page opens no libraries: there it is linked in, built without any of that.
struct Mixer {
    int (*OpenAudio)(int, Uint16, int, int) = nullptr;
    void (*CloseAudio)() = nullptr;
    int (*AllocateChannels)(int) = nullptr;
    int (*QuerySpec)(int*, Uint16*, int*) = nullptr;
    Mix_Chunk* (*LoadWAV_RW)(SDL_RWops*, int) = nullptr;
    void (*FreeChunk)(Mix_Chunk*) = nullptr;
    int (*HaltChannel)(int) = nullptr;
    int (*Volume)(int, int) = nullptr;
    int (*PlayChannelTimed)(int, Mix_Chunk*, int, int) = nullptr;

    // The library, or nullptr (with the reason logged) when it is missing or incomplete.
    static const Mixer* load() {
#if defined(__EMSCRIPTEN__)
        static const Mixer linked{Mix_OpenAudio,   Mix_CloseAudio, Mix_AllocateChannels,
                                  Mix_QuerySpec,   Mix_LoadWAV_RW, Mix_FreeChunk,
                                  Mix_HaltChannel, Mix_Volume,     Mix_PlayChannelTimed};
        return &linked;
#else
        static const std::optional<Mixer> loaded = []() -> std::optional<Mixer> {
            void* library = SDL_LoadObject("libSDL2_mixer-2.0.so.0");
            if (library == nullptr) {
                spdlog::info("sound: off, SDL_mixer cannot be loaded ({})", SDL_GetError());
                return std::nullopt;
            }
            Mixer m;
            bool complete = true;
            const auto bind = [&](auto& function, const char* name) {
                function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                    SDL_LoadFunction(library, name));
                complete = complete && function != nullptr;
            };
            bind(m.OpenAudio, "Mix_OpenAudio");
            bind(m.CloseAudio, "Mix_CloseAudio");
            bind(m.AllocateChannels, "Mix_AllocateChannels");
            bind(m.QuerySpec, "Mix_QuerySpec");
            bind(m.LoadWAV_RW, "Mix_LoadWAV_RW");
            bind(m.FreeChunk, "Mix_FreeChunk");
            bind(m.HaltChannel, "Mix_HaltChannel");
            bind(m.Volume, "Mix_Volume");
            bind(m.PlayChannelTimed, "Mix_PlayChannelTimed");
            if (!complete) {
                spdlog::info("sound: off, SDL_mixer lacks a function the game uses");
                return std::nullopt;
            }
            return m;
        }();
        return loaded ? &*loaded : nullptr;
#endif
    }
};

// Set once the library is open; only used while the sound is on.
const Mixer* mix = nullptr;

Mix_Chunk* toChunk(const synth::Pcm& pcm) {
    const std::vector<std::uint8_t> wav = synth::wavFile(pcm);
    // Through a WAV so SDL converts it if the device took another rate or layout.
    return mix->LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
}

}  // namespace

struct Audio::Impl {
    bool available = false;
#if defined(__EMSCRIPTEN__)
    // No threads in a page: the clips are built a part each frame, beginning with the frame
    // after the one that opened the sound (which is the first one the player sees).
    std::optional<synth::MusicBuilder> building;
    bool openedThisFrame = true;
    double buildMilliseconds = 0.0;
    double longestStep = 0.0;
#else
    std::future<Clips> pending;
#endif
    std::map<std::string, Mix_Chunk*, std::less<>> chunks;

    // What a source is playing. The channel is the source's own for as long as it plays,
    // so a one-shot that has finished keeps it quiet until the source is played again.
    struct Voice {
        int channel;
        std::string clip;
        bool loop;
        std::uint64_t plays;
    };
    std::unordered_map<const engine::AudioSource*, Voice> voices;
    std::vector<int> freeChannels;
    int channelCount = 0;

    ~Impl() {
        if (!available) {
            return;
        }
#if !defined(__EMSCRIPTEN__)
        if (pending.valid()) {
            pending.wait();
        }
#endif
        mix->HaltChannel(-1);
        for (auto& [name, chunk] : chunks) {
            mix->FreeChunk(chunk);
        }
        mix->CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

#if defined(__EMSCRIPTEN__)
    void collectClips() {
        if (!building) {
            return;
        }
        if (openedThisFrame) {
            openedThisFrame = false;
            return;
        }
        const auto started = std::chrono::steady_clock::now();
        if (!building->done()) {
            building->step();
        } else {
            load(Clips{building->take(), synth::catchSound(), 0.0});
            building.reset();
        }
        const double spent =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count();
        buildMilliseconds += spent;
        longestStep = std::max(longestStep, spent);
        if (!building) {
            spdlog::info(
                "sound: clips synthesised in {:.0f} ms over several frames, at most {:.0f} ms "
                "in one",
                buildMilliseconds, longestStep);
        }
    }
#else
    void collectClips() {
        if (!pending.valid() ||
            pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            return;
        }
        const Clips clips = pending.get();
        load(clips);
        spdlog::info("sound: clips synthesised in {:.0f} ms", clips.milliseconds);
    }
#endif

    void load(const Clips& clips) {
        for (const auto& [name, pcm] :
             {std::pair{"bgm", &clips.music}, std::pair{"sfx", &clips.catchSound}}) {
            if (Mix_Chunk* chunk = toChunk(*pcm)) {
                chunks.emplace(name, chunk);
            } else {
                spdlog::warn("sound: clip \"{}\" could not be loaded: {}", name, Mix_GetError());
            }
        }
    }

    int takeChannel() {
        if (freeChannels.empty()) {
            channelCount = mix->AllocateChannels(channelCount + 1);
            freeChannels.push_back(channelCount - 1);
        }
        const int channel = freeChannels.back();
        freeChannels.pop_back();
        return channel;
    }

    void silence(const Voice& voice) {
        mix->HaltChannel(voice.channel);
        freeChannels.push_back(voice.channel);
    }

    static int mixVolume(float volume) {
        return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    }

    void update(const engine::Engine& engine) {
        collectClips();

        // Sources that are playing now. Anything else in `voices` stopped, went inactive or
        // was destroyed; its pointer is only compared, never followed.
        std::unordered_set<const engine::AudioSource*> heard;
        for (engine::Behaviour* behaviour : engine.activeBehaviours()) {
            const auto* source = dynamic_cast<const engine::AudioSource*>(behaviour);
            if (source == nullptr || !source->isPlaying()) {
                continue;
            }
            const auto chunk = chunks.find(source->clip);
            if (chunk == chunks.end()) {
                continue;  // not synthesised yet, or a clip we do not have: it starts later
            }
            auto voice = voices.find(source);
            if (voice != voices.end() &&
                (voice->second.clip != source->clip || voice->second.loop != source->loop)) {
                // Another clip, or a new source where a destroyed one used to be.
                silence(voice->second);
                voices.erase(voice);
                voice = voices.end();
            }
            if (voice == voices.end()) {
                const int channel = takeChannel();
                mix->Volume(channel, mixVolume(source->volume));
                if (mix->PlayChannelTimed(channel, chunk->second, source->loop ? -1 : 0, -1) < 0) {
                    spdlog::warn("sound: cannot play \"{}\": {}", source->clip, Mix_GetError());
                }
                voice = voices
                            .emplace(source,
                                     Voice{channel, source->clip, source->loop, source->plays()})
                            .first;
            } else {
                mix->Volume(voice->second.channel, mixVolume(source->volume));
                if (voice->second.plays != source->plays()) {
                    // Played again: from the start, on its own channel.
                    voice->second.plays = source->plays();
                    if (mix->PlayChannelTimed(voice->second.channel, chunk->second,
                                              source->loop ? -1 : 0, -1) < 0) {
                        spdlog::warn("sound: cannot play \"{}\": {}", source->clip, Mix_GetError());
                    }
                }
            }
            heard.insert(source);
        }
        for (auto voice = voices.begin(); voice != voices.end();) {
            if (heard.contains(voice->first)) {
                ++voice;
            } else {
                silence(voice->second);
                voice = voices.erase(voice);
            }
        }
    }
};

Audio::Audio() : impl_(std::make_unique<Impl>()) {
#if !defined(__EMSCRIPTEN__)
    quietAlsa();
#endif
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        spdlog::info("sound: off, no audio device ({})", SDL_GetError());
        return;
    }
    mix = Mixer::load();
    if (mix == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    if (mix->OpenAudio(synth::sampleRate, AUDIO_S16SYS, synth::channels, 1024) != 0) {
        spdlog::info("sound: off, no audio device ({})", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    impl_->available = true;
    impl_->channelCount = mix->AllocateChannels(4);
    for (int channel = impl_->channelCount - 1; channel >= 0; --channel) {
        impl_->freeChannels.push_back(channel);
    }
    // The synthesis runs beside the first frames; the sources start once their clips exist.
#if defined(__EMSCRIPTEN__)
    impl_->building.emplace();
#else
    impl_->pending = std::async(std::launch::async, synthesise);
#endif
    int frequency = 0;
    Uint16 format = 0;
    int deviceChannels = 0;
    mix->QuerySpec(&frequency, &format, &deviceChannels);
    spdlog::info("sound: on ({} driver, {} Hz, {} channels)", SDL_GetCurrentAudioDriver(),
                 frequency, deviceChannels);
}

Audio::~Audio() = default;

void Audio::update(const engine::Engine& engine) {
    if (impl_->available) {
        impl_->update(engine);
    }
}

bool Audio::available() const {
    return impl_->available;
}

}  // namespace raft::render
