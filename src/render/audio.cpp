#include "render/audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <future>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <spdlog/spdlog.h>

#include "engine/audio_source.hpp"
#include "engine/engine.hpp"
#include "render/synth.hpp"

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

namespace raft::render {

namespace {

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

struct Clips {
    synth::Pcm music;
    synth::Pcm catchSound;
    double milliseconds = 0.0;
};

Clips synthesise() {
    const auto started = std::chrono::steady_clock::now();
    Clips clips{synth::music(), synth::catchSound(), 0.0};
    clips.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    return clips;
}

Mix_Chunk* toChunk(const synth::Pcm& pcm) {
    const std::vector<std::uint8_t> wav = synth::wavFile(pcm);
    // Through a WAV so SDL converts it if the device took another rate or layout.
    return Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
}

}  // namespace

struct Audio::Impl {
    bool available = false;
    std::future<Clips> pending;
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
        if (pending.valid()) {
            pending.wait();
        }
        Mix_HaltChannel(-1);
        for (auto& [name, chunk] : chunks) {
            Mix_FreeChunk(chunk);
        }
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void collectClips() {
        if (!pending.valid() ||
            pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            return;
        }
        const Clips clips = pending.get();
        for (const auto& [name, pcm] :
             {std::pair{"bgm", &clips.music}, std::pair{"sfx", &clips.catchSound}}) {
            if (Mix_Chunk* chunk = toChunk(*pcm)) {
                chunks.emplace(name, chunk);
            } else {
                spdlog::warn("sound: clip \"{}\" could not be loaded: {}", name, Mix_GetError());
            }
        }
        spdlog::info("sound: clips synthesised in {:.0f} ms", clips.milliseconds);
    }

    int takeChannel() {
        if (freeChannels.empty()) {
            channelCount = Mix_AllocateChannels(channelCount + 1);
            freeChannels.push_back(channelCount - 1);
        }
        const int channel = freeChannels.back();
        freeChannels.pop_back();
        return channel;
    }

    void silence(const Voice& voice) {
        Mix_HaltChannel(voice.channel);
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
                Mix_Volume(channel, mixVolume(source->volume));
                if (Mix_PlayChannel(channel, chunk->second, source->loop ? -1 : 0) < 0) {
                    spdlog::warn("sound: cannot play \"{}\": {}", source->clip, Mix_GetError());
                }
                voice = voices
                            .emplace(source,
                                     Voice{channel, source->clip, source->loop, source->plays()})
                            .first;
            } else {
                Mix_Volume(voice->second.channel, mixVolume(source->volume));
                if (voice->second.plays != source->plays()) {
                    // Played again: from the start, on its own channel.
                    voice->second.plays = source->plays();
                    if (Mix_PlayChannel(voice->second.channel, chunk->second,
                                        source->loop ? -1 : 0) < 0) {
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
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        spdlog::info("sound: off, no audio device ({})", SDL_GetError());
        return;
    }
    if (Mix_OpenAudio(synth::sampleRate, AUDIO_S16SYS, synth::channels, 1024) != 0) {
        spdlog::info("sound: off, no audio device ({})", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    impl_->available = true;
    impl_->channelCount = Mix_AllocateChannels(4);
    for (int channel = impl_->channelCount - 1; channel >= 0; --channel) {
        impl_->freeChannels.push_back(channel);
    }
    // The synthesis runs beside the first frames; the sources start once their clips exist.
    impl_->pending = std::async(std::launch::async, synthesise);
    int frequency = 0;
    Uint16 format = 0;
    int deviceChannels = 0;
    Mix_QuerySpec(&frequency, &format, &deviceChannels);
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
