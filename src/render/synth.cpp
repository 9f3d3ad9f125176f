#include "render/synth.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

namespace raft::render::synth {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double sr = sampleRate;

double midiToHz(int note) {
    return 440.0 * std::exp2((note - 69) / 12.0);
}

// A sine by rotating a unit vector: a few multiplications a sample instead of a sin() call,
// which keeps the whole loop well under the start-up budget.
class Sine {
  public:
    explicit Sine(double hz, double phase = 0.0)
        : stepCos_(std::cos(2.0 * pi * hz / sr)),
          stepSin_(std::sin(2.0 * pi * hz / sr)),
          c_(std::cos(phase)),
          s_(std::sin(phase)) {}
    double sin() const { return s_; }
    double cos() const { return c_; }
    void step() {
        const double c = c_ * stepCos_ - s_ * stepSin_;
        s_ = s_ * stepCos_ + c_ * stepSin_;
        c_ = c;
    }

  private:
    double stepCos_;
    double stepSin_;
    double c_;
    double s_;
};

// Deterministic noise, so every start-up sounds the same and the tests see the same clip.
class Noise {
  public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

  private:
    std::uint32_t state_;
};

class OnePole {
  public:
    explicit OnePole(double cutoffHz) : a_(std::exp(-2.0 * pi * cutoffHz / sr)) {}
    double operator()(double x) {
        y_ = x + a_ * (y_ - x);
        return y_;
    }

  private:
    double a_;
    double y_ = 0.0;
};

// A smooth ramp from 0 to 1 over `length` seconds, for click-free edges.
double ramp(double t, double length) {
    if (t >= length) {
        return 1.0;
    }
    if (t <= 0.0) {
        return 0.0;
    }
    const double x = t * (1.0 / length);
    return x * x * (3.0 - 2.0 * x);
}

// exp(-t / seconds) sample by sample, by one multiplication each.
class Decay {
  public:
    explicit Decay(double seconds) : factor_(std::exp(-1.0 / (seconds * sr))) {}
    double next() {
        const double v = value_;
        value_ *= factor_;
        return v;
    }

  private:
    double factor_;
    double value_ = 1.0;
};

// Rounds to the nearest sample value; lround() is a library call, this is one instruction.
std::int16_t toSample(double v) {
    return static_cast<std::int16_t>(v + (v < 0.0 ? -0.5 : 0.5));
}

struct Pan {
    double left;
    double right;
};

// Equal power: -1 is hard left, 0 the middle, 1 hard right.
Pan pan(double position) {
    const double angle = (position + 1.0) * pi / 4.0;
    return {std::cos(angle), std::sin(angle)};
}

// Float stereo mix. With `wrap`, whatever is written past the end lands at the start, which
// is what makes a loop seamless: the last chord's release sounds under the first one.
class Mix {
  public:
    Mix(std::size_t frames, bool wrap) : frames_(frames), wrap_(wrap), data_(frames * 2, 0.0f) {}

    std::size_t frames() const { return frames_; }

    // Adds voice(t) for t in [0, seconds) starting at `start` seconds.
    template <class Voice>
    void add(double start, double seconds, Pan where, Voice&& voice) {
        addStereo(start, seconds, [&](double t) {
            const double v = voice(t);
            return Pan{v * where.left, v * where.right};
        });
    }

    // The same for a voice that gives both sides itself.
    template <class Voice>
    void addStereo(double start, double seconds, Voice&& voice) {
        const auto first = static_cast<std::size_t>(std::llround(start * sr));
        const auto count = static_cast<std::size_t>(std::llround(seconds * sr));
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t at = first + i;
            if (at >= frames_) {
                if (!wrap_) {
                    break;
                }
                at %= frames_;
            }
            const Pan v = voice(static_cast<double>(i) * (1.0 / sr));
            data_[at * 2] += static_cast<float>(v.left);
            data_[at * 2 + 1] += static_cast<float>(v.right);
        }
    }

    void addFrame(std::size_t at, double left, double right) {
        data_[at * 2] += static_cast<float>(left);
        data_[at * 2 + 1] += static_cast<float>(right);
    }

    // Scales the loudest sample to `peak` of full scale.
    Pcm toPcm(double peak) const {
        float loudest = 0.0f;
        for (float v : data_) {
            loudest = std::max(loudest, std::fabs(v));
        }
        const double gain = loudest > 0.0f ? peak * 32767.0 / loudest : 0.0;
        Pcm pcm;
        pcm.samples.resize(data_.size());
        for (std::size_t i = 0; i < data_.size(); ++i) {
            pcm.samples[i] = toSample(data_[i] * gain);
        }
        return pcm;
    }

  private:
    std::size_t frames_;
    bool wrap_;
    std::vector<float> data_;
};

// 80 beats a minute, four bars of four: 12 s.
constexpr double beat = 60.0 / 80.0;
constexpr int beatsPerBar = 4;
constexpr int bars = 4;
constexpr double loopSeconds = beat * beatsPerBar * bars;

// Cmaj7, Am7, Fmaj7, G add9: a slow, open I-vi-IV-V.
constexpr std::array<std::array<int, 4>, bars> chords = {{
    {60, 64, 67, 71},
    {57, 60, 64, 67},
    {53, 57, 60, 64},
    {55, 59, 62, 69},
}};
constexpr std::array<int, bars> roots = {48, 45, 41, 43};

void addPads(Mix& mix) {
    constexpr double attack = 0.7;
    constexpr double hold = beat * beatsPerBar - attack;
    constexpr double release = 1.4;
    constexpr std::array<double, 4> spread = {-0.45, 0.2, -0.15, 0.45};
    std::array<Pan, 4> gains{};
    for (std::size_t n = 0; n < gains.size(); ++n) {
        gains[n] = pan(spread[n]);
    }
    for (int bar = 0; bar < bars; ++bar) {
        std::array<Sine, 4> notes = {Sine(midiToHz(chords[bar][0])), Sine(midiToHz(chords[bar][1])),
                                     Sine(midiToHz(chords[bar][2])),
                                     Sine(midiToHz(chords[bar][3]))};
        // The four notes side by side in one pass: their oscillators run in parallel.
        mix.addStereo(bar * beat * beatsPerBar, attack + hold + release, [&](double t) {
            const double fade =
                0.065 *
                (t < attack + hold ? ramp(t, attack) : 1.0 - ramp(t - attack - hold, release));
            Pan out{0.0, 0.0};
            for (std::size_t n = 0; n < notes.size(); ++n) {
                const double s = notes[n].sin();
                notes[n].step();
                // A triangle's first three partials (sin x - sin 3x / 9 + sin 5x / 25, written
                // in powers of sin x): soft, with a little edge.
                const double s2 = s * s;
                const double tone = s * (13.0 / 15.0 + s2 * (-16.0 / 45.0 + s2 * (16.0 / 25.0)));
                out.left += tone * gains[n].left;
                out.right += tone * gains[n].right;
            }
            return Pan{out.left * fade, out.right * fade};
        });
    }
}

void addBass(Mix& mix) {
    for (int bar = 0; bar < bars; ++bar) {
        for (int hit : {0, 2}) {
            Sine osc(midiToHz(roots[bar]));
            Decay decay(0.55);
            const double start = (bar * beatsPerBar + hit) * beat;
            mix.add(start, 1.5, pan(0.0), [&](double t) {
                const double v = osc.sin() + 0.25 * 2.0 * osc.sin() * osc.cos();
                osc.step();
                return 0.16 * v * ramp(t, 0.012) * decay.next() * (1.0 - ramp(t - 1.35, 0.15));
            });
        }
    }
}

void addArpeggio(Mix& mix) {
    // Chord tones an octave up, on the eighths; the rest lets it breathe.
    constexpr std::array<int, 8> pattern = {0, 2, 1, 3, 2, -1, 3, 1};
    for (int bar = 0; bar < bars; ++bar) {
        for (std::size_t step = 0; step < pattern.size(); ++step) {
            if (pattern[step] < 0) {
                continue;
            }
            Sine osc(midiToHz(chords[bar][static_cast<std::size_t>(pattern[step])] + 12));
            const double start = bar * beat * beatsPerBar + static_cast<double>(step) * beat / 2.0;
            Decay decay(0.2);
            const double side = step % 2 == 0 ? -0.35 : 0.35;
            mix.add(start, 1.0, pan(side), [&](double t) {
                const double v = osc.sin() + 0.3 * 2.0 * osc.sin() * osc.cos();
                osc.step();
                return 0.075 * v * ramp(t, 0.004) * decay.next() * (1.0 - ramp(t - 0.9, 0.1));
            });
        }
    }
}

void addBeat(Mix& mix) {
    Noise noise(0x5eed1234u);
    for (int bar = 0; bar < bars; ++bar) {
        for (int hit : {0, 2}) {
            double phase = 0.0;
            Decay drop(0.03);
            Decay decay(0.11);
            mix.add((bar * beatsPerBar + hit) * beat, 0.35, pan(0.0), [&](double t) {
                // A soft, low thump: the pitch falls from ~115 Hz to 45 Hz.
                const double hz = 45.0 + 70.0 * drop.next();
                phase += hz * (2.0 * pi / sr);
                return 0.22 * std::sin(phase) * ramp(t, 0.002) * decay.next() *
                       (1.0 - ramp(t - 0.3, 0.05));
            });
        }
        for (int eighth = 1; eighth < 2 * beatsPerBar; eighth += 2) {
            double previous = 0.0;
            Decay decay(0.025);
            const double side = eighth % 4 == 1 ? -0.25 : 0.25;
            mix.add((bar * beatsPerBar) * beat + eighth * beat / 2.0, 0.12, pan(side),
                    [&](double t) {
                        // A shaker: the difference of white noise is mostly highs.
                        const double x = noise.next();
                        const double hiss = x - previous;
                        previous = x;
                        return 0.03 * hiss * ramp(t, 0.003) * decay.next();
                    });
        }
    }
}

void addWaves(Mix& mix) {
    const std::size_t frames = mix.frames();
    // The sea is filtered noise that runs on past the end of the loop; the frames past the
    // end are cross-faded into the first `overlap` ones, so it flows across the seam.
    const std::size_t overlap = static_cast<std::size_t>(0.5 * sr);
    struct Surf {
        double rumble;
        double foam;
    };
    // Both sides in one pass, so their filters' chains run in parallel.
    std::array<Noise, 2> noise = {Noise(0xa11ce5u), Noise(0xb0b5eau)};
    std::array<OnePole, 2> low = {OnePole(320.0), OnePole(320.0)};
    std::array<OnePole, 2> high = {OnePole(2400.0), OnePole(2400.0)};
    auto surf = [&](std::size_t c) {
        const double x = noise[c].next();
        const double l = low[c](x);
        return Surf{l, high[c](x) - l};
    };
    auto sound = [](const Surf& s, double swell) {
        return 0.6 * s.rumble * (0.3 + 0.7 * swell) + 0.1 * s.foam * swell * swell;
    };
    // Two swells a loop; the right side lags a little, as if the waves passed by.
    constexpr double swellHz = 2.0 / loopSeconds;
    std::array<Sine, 2> swells = {Sine(swellHz), Sine(swellHz, -2.0 * pi * 0.9 * swellHz)};

    struct Held {
        std::array<Surf, 2> surf;
        std::array<double, 2> swell;
    };
    std::vector<Held> head(overlap);
    for (std::size_t i = 0; i < frames; ++i) {
        std::array<double, 2> v{};
        for (std::size_t c = 0; c < 2; ++c) {
            const double swell = 0.5 - 0.5 * swells[c].cos();
            swells[c].step();
            const Surf s = surf(c);
            if (i < overlap) {
                head[i].surf[c] = s;
                head[i].swell[c] = swell;
            } else {
                v[c] = sound(s, swell);
            }
        }
        if (i >= overlap) {
            mix.addFrame(i, v[0], v[1]);
        }
    }
    for (std::size_t i = 0; i < overlap; ++i) {
        const double a = pi / 2.0 * static_cast<double>(i) / static_cast<double>(overlap);
        const double in = std::sin(a);
        const double out = std::cos(a);
        std::array<double, 2> v{};
        for (std::size_t c = 0; c < 2; ++c) {
            const Surf tail = surf(c);
            const Surf& start = head[i].surf[c];
            v[c] = sound({start.rumble * in + tail.rumble * out, start.foam * in + tail.foam * out},
                         head[i].swell[c]);
        }
        mix.addFrame(i, v[0], v[1]);
    }
}

void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xff));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xff));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

}  // namespace

Pcm music() {
    MusicBuilder builder;
    while (!builder.done()) {
        builder.step();
    }
    return builder.take();
}

struct MusicBuilder::State {
    Mix mix{static_cast<std::size_t>(std::llround(loopSeconds * sr)), true};
    std::size_t next = 0;
};

namespace {

// The parts in the order they are laid down; each is one step.
constexpr std::array<void (*)(Mix&), 5> musicParts = {addPads, addBass, addArpeggio, addBeat,
                                                      addWaves};

}  // namespace

MusicBuilder::MusicBuilder() : state_(std::make_unique<State>()) {}
MusicBuilder::~MusicBuilder() = default;
MusicBuilder::MusicBuilder(MusicBuilder&&) noexcept = default;
MusicBuilder& MusicBuilder::operator=(MusicBuilder&&) noexcept = default;

bool MusicBuilder::done() const {
    return state_->next == musicParts.size();
}

void MusicBuilder::step() {
    if (!done()) {
        musicParts[state_->next++](state_->mix);
    }
}

Pcm MusicBuilder::take() {
    while (!done()) {
        step();
    }
    return state_->mix.toPcm(0.7);
}

Pcm catchSound() {
    constexpr double length = 0.22;
    Mix mix(static_cast<std::size_t>(std::llround(length * sr)), false);
    double phase = 0.0;
    Decay leap(0.012);
    Decay decay(0.055);
    mix.add(0.0, length, pan(0.0), [&](double t) {
        // A pluck that leaps up a fifth (A5 to E6) in its first moment: a cheerful "got it".
        const double hz = 1318.5 - 439.5 * leap.next();
        phase += hz * (2.0 * pi / sr);
        const double v =
            std::sin(phase) + 0.45 * std::sin(2.0 * phase) + 0.2 * std::sin(3.0 * phase);
        return 0.5 * v * ramp(t, 0.002) * decay.next();
    });
    Noise noise(0x5b1a5bu);
    OnePole body(5000.0);
    OnePole rumble(900.0);
    Decay splashDecay(0.045);
    mix.add(0.0, length, pan(0.0), [&](double t) {
        // The splash: noise between ~900 Hz and 5 kHz, quick to fade.
        const double x = noise.next();
        const double band = body(x) - rumble(x);
        return 0.8 * band * ramp(t, 0.004) * splashDecay.next();
    });
    Pcm pcm = mix.toPcm(0.7);
    // The tail fades to silence, so the clip ends without a click.
    const std::size_t fade = static_cast<std::size_t>(0.02 * sr);
    const std::size_t frames = pcm.frames();
    for (std::size_t i = 0; i < fade; ++i) {
        const double g = static_cast<double>(i) / static_cast<double>(fade);
        for (int c = 0; c < channels; ++c) {
            auto& s = pcm.samples[(frames - 1 - i) * channels + static_cast<std::size_t>(c)];
            s = toSample(s * g);
        }
    }
    return pcm;
}

std::vector<std::uint8_t> wavFile(const Pcm& pcm) {
    const auto dataBytes = static_cast<std::uint32_t>(pcm.samples.size() * sizeof(std::int16_t));
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    for (char c : {'R', 'I', 'F', 'F'}) {
        out.push_back(static_cast<std::uint8_t>(c));
    }
    put32(out, 36 + dataBytes);
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) {
        out.push_back(static_cast<std::uint8_t>(c));
    }
    put32(out, 16);  // the size of the format chunk
    put16(out, 1);   // PCM
    put16(out, channels);
    put32(out, sampleRate);
    put32(out, sampleRate * channels * 2);  // bytes a second
    put16(out, channels * 2);               // bytes a frame
    put16(out, 16);                         // bits a sample
    for (char c : {'d', 'a', 't', 'a'}) {
        out.push_back(static_cast<std::uint8_t>(c));
    }
    put32(out, dataBytes);
    for (std::int16_t sample : pcm.samples) {
        put16(out, static_cast<std::uint16_t>(sample));
    }
    return out;
}

}  // namespace raft::render::synth
