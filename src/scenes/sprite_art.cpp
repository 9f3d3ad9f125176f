// The game's icons, drawn as signed-distance shapes on a 64 pixel square (the emote on 80),
// y down. The colours are the icons' own: they are painted once, when the renderer starts,
// before any scene or tuning sheet is read.

#include "scenes/sprite_art.hpp"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

namespace raft::scenes {

namespace {

using engine::Sdf;
using glm::vec2;
using glm::vec4;
using Pen = engine::SpritePen;
using namespace engine::sdf;

vec4 rgb(float r, float g, float b, float a = 1.0f) {
    return {r, g, b, a};
}

const vec4 white = rgb(1, 1, 1);

void paintWood(Pen& pen) {
    const vec4 bark = rgb(0.58f, 0.35f, 0.17f);
    const vec4 dark = rgb(0.30f, 0.17f, 0.08f);
    const vec2 c(32, 32);
    const float tilt = -18.0f;
    pen.outlined(turned(roundRect({8, 21}, {50, 43}, 5), c, tilt), bark, dark);
    pen.fill(turned(capsule({13, 27}, {40, 27}, 1.1f), c, tilt), rgb(0.44f, 0.25f, 0.11f));
    pen.fill(turned(capsule({18, 37}, {44, 37}, 1.1f), c, tilt), rgb(0.44f, 0.25f, 0.11f));
    const Sdf end = turned(ellipse({50, 32}, {8, 11}), c, tilt);
    pen.outlined(end, rgb(0.94f, 0.78f, 0.52f), dark);
    pen.fill(turned(hollow(ellipse({50, 32}, {5.2f, 7.2f}), 1.3f), c, tilt),
             rgb(0.74f, 0.53f, 0.30f));
    pen.fill(turned(hollow(ellipse({50, 32}, {2.4f, 3.4f}), 1.3f), c, tilt),
             rgb(0.74f, 0.53f, 0.30f));
}

// The blue jerrycan that floats by: a handle on top, a white cap on one shoulder.
void paintPlastic(Pen& pen) {
    const vec4 blue = rgb(0.30f, 0.62f, 0.98f);
    const vec4 navy = rgb(0.07f, 0.22f, 0.45f);
    const vec2 c(32, 34);
    const float tilt = 10.0f;
    const Sdf body = roundRect({13, 20}, {51, 58}, 7);
    const Sdf handle = hollow(roundRect({16, 9}, {34, 24}, 5), 4.5f);
    pen.outlined(turned(unite({body, handle}), c, tilt), blue, navy);
    // The pressed cross of a jerrycan's side, and a shine down its edge.
    pen.fill(turned(capsule({21, 30}, {43, 50}, 1.6f), c, tilt), rgb(0.52f, 0.78f, 1.0f));
    pen.fill(turned(capsule({43, 30}, {21, 50}, 1.6f), c, tilt), rgb(0.52f, 0.78f, 1.0f));
    pen.fill(turned(capsule({17.5f, 27}, {17.5f, 52}, 1.6f), c, tilt), rgb(1, 1, 1, 0.55f));
    pen.outlined(turned(roundRect({39, 10}, {49, 21}, 2), c, tilt), rgb(0.96f, 0.96f, 0.93f), navy,
                 1.5f);
}

// The grey oil barrel that floats by: upright, with two dark hoops and a lit side.
void paintMetal(Pen& pen) {
    const vec4 dark = rgb(0.22f, 0.24f, 0.27f);
    const Sdf barrel = roundRect({14, 8}, {50, 57}, 6);
    pen.outlined(barrel, rgb(0.62f, 0.65f, 0.70f), dark);
    pen.fill(intersect(barrel, roundRect({14, 0}, {27, 64}, 0)), rgb(0.78f, 0.81f, 0.85f));
    for (const float y : {22.0f, 43.0f}) {
        pen.fill(intersect(barrel, roundRect({0, y - 2.2f}, {64, y + 2.2f}, 0)),
                 rgb(0.36f, 0.38f, 0.42f));
    }
    pen.outlined(roundRect({35, 10}, {43, 14}, 1.5f), rgb(0.50f, 0.53f, 0.58f), dark, 1.2f);
}

void paintBag(Pen& pen) {
    const vec4 burlap = rgb(0.82f, 0.66f, 0.43f);
    const vec4 dark = rgb(0.40f, 0.27f, 0.13f);
    const Sdf body = unite({circle({32, 41}, 19), polygon({{25, 22}, {39, 22}, {47, 32}, {17, 32}}),
                            polygon({{21, 8}, {43, 8}, {36, 21}, {28, 21}})});
    pen.outlined(body, burlap, dark);
    pen.fill(intersect(body, circle({42, 52}, 15)), rgb(0.74f, 0.58f, 0.36f));
    pen.outlined(capsule({24, 21}, {40, 21}, 2.4f), rgb(0.56f, 0.37f, 0.18f), dark, 1.2f);
    pen.fill(circle({25, 38}, 4), rgb(1, 1, 1, 0.35f));
}

void paintRock(Pen& pen) {
    const std::vector<vec2> outline = {{10, 46}, {16, 24}, {30, 12}, {46, 16},
                                       {56, 34}, {50, 52}, {24, 56}};
    const Sdf rock = polygon(outline);
    pen.outlined(rock, rgb(0.56f, 0.57f, 0.60f), rgb(0.22f, 0.22f, 0.25f));
    pen.fill(intersect(rock, polygon({{16, 24}, {30, 12}, {46, 16}, {34, 31}})),
             rgb(0.74f, 0.75f, 0.78f));
    pen.fill(intersect(rock, polygon({{34, 31}, {56, 34}, {50, 52}})), rgb(0.44f, 0.45f, 0.48f));
}

void paintSpear(Pen& pen) {
    const vec4 dark = rgb(0.20f, 0.13f, 0.07f);
    pen.outlined(capsule({10, 56}, {42, 24}, 2.6f), rgb(0.64f, 0.43f, 0.22f), dark);
    pen.outlined(polygon({{56, 8}, {46.5f, 26.5f}, {37.5f, 17.5f}}), rgb(0.78f, 0.81f, 0.85f),
                 rgb(0.20f, 0.22f, 0.26f));
    pen.fill(capsule({36, 30}, {40, 26}, 3.2f), rgb(0.40f, 0.25f, 0.11f));
}

void paintBow(Pen& pen) {
    const vec4 dark = rgb(0.22f, 0.13f, 0.06f);
    const vec2 centre(46, 32);
    constexpr float radius = 27.0f;
    constexpr int segments = 10;
    auto along = [&](int i) {
        const float a = (120.0f + 120.0f * static_cast<float>(i) / segments) *
                        std::numbers::pi_v<float> / 180.0f;
        return centre + radius * vec2(std::cos(a), std::sin(a));
    };
    const vec2 top = along(0);
    const vec2 bottom = along(segments);
    pen.fill(capsule(top, bottom, 1.0f), rgb(0.93f, 0.91f, 0.83f));
    std::vector<Sdf> pieces;
    for (int i = 0; i < segments; ++i) {
        pieces.push_back(capsule(along(i), along(i + 1), 2.8f));
    }
    const Sdf limb = [pieces](vec2 p) {
        float d = 1e30f;
        for (const Sdf& s : pieces) {
            d = std::min(d, s(p));
        }
        return d;
    };
    pen.outlined(limb, rgb(0.66f, 0.40f, 0.18f), dark);
    pen.fill(capsule(along(segments / 2 - 1), along(segments / 2 + 1), 3.4f),
             rgb(0.36f, 0.20f, 0.09f));
}

// The happy emote: a white speech bubble with its tail at the lower left, pointing down to
// whoever speaks, and a big yellow smiling face filling it.
void paintEmoteHappy(Pen& pen) {
    const vec4 ink = rgb(0.16f, 0.20f, 0.27f);
    const Sdf bubble =
        unite({roundRect({5, 4}, {75, 62}, 18), polygon({{19, 52}, {36, 56}, {15, 76}})});
    pen.outlined(bubble, white, ink, 3.0f);
    const vec2 c(40, 33);
    const vec4 gold = rgb(1.0f, 0.80f, 0.16f);
    const vec4 brown = rgb(0.55f, 0.30f, 0.08f);
    pen.outlined(circle(c, 22.0f), gold, rgb(0.86f, 0.52f, 0.06f), 2.0f);
    // A lighter crown, as if lit from above.
    pen.fill(intersect(circle(c, 22.0f), circle(c + vec2(-4, -5), 17.0f)), rgb(1.0f, 0.88f, 0.34f));
    // Closed, upturned eyes: a laugh rather than a stare.
    for (const float side : {-1.0f, 1.0f}) {
        const vec2 eye = c + vec2(side * 8.5f, -5.0f);
        pen.fill(intersect(hollow(circle(eye + vec2(0, 3.5f), 5.0f), 2.8f),
                           [eye](vec2 p) { return p.y - (eye.y + 1.0f); }),
                 brown);
        pen.fill(circle(c + vec2(side * 14.5f, 5.0f), 3.6f), rgb(1.0f, 0.56f, 0.42f, 0.8f));
    }
    // The open grin: a half disc with a tongue in it.
    const Sdf mouth =
        intersect(circle(c + vec2(0, 3.0f), 11.0f), [c](vec2 p) { return (c.y + 3.0f) - p.y; });
    pen.fill(grow(mouth, 1.2f), brown);
    pen.fill(mouth, rgb(0.45f, 0.14f, 0.10f));
    pen.fill(intersect(mouth, circle(c + vec2(0, 15.5f), 6.5f)), rgb(0.96f, 0.44f, 0.42f));
}

// The island panel's chest: front on, the lid a little domed, gold bands over both halves
// and a gold lock plate across the seam.
void paintChest(Pen& pen) {
    const vec4 dark = rgb(0.28f, 0.15f, 0.06f);
    const vec4 wood = rgb(0.64f, 0.38f, 0.18f);
    const vec4 gold = rgb(1.0f, 0.80f, 0.18f);
    const vec4 goldDark = rgb(0.62f, 0.40f, 0.06f);
    const Sdf lid = intersect(ellipse({32, 32}, {30, 18}), roundRect({8, 0}, {56, 31}, 0));
    const Sdf body = roundRect({8, 31}, {56, 56}, 3);
    const Sdf chest = unite({lid, body});
    pen.outlined(chest, wood, dark, 2.5f);
    pen.fill(intersect(lid, above(22)), rgb(0.74f, 0.47f, 0.24f));
    for (const float y : {39.5f, 47.5f}) {
        pen.fill(intersect(body, capsule({0, y}, {64, y}, 0.8f)), rgb(0.46f, 0.26f, 0.11f));
    }
    const Sdf bands = unite({roundRect({15, 0}, {21, 64}, 0), roundRect({43, 0}, {49, 64}, 0)});
    pen.fill(intersect(chest, bands), gold);
    pen.fill(intersect(chest, unite({roundRect({15, 0}, {16.3f, 64}, 0),
                                     roundRect({43, 0}, {44.3f, 64}, 0)})),
             rgb(1.0f, 0.93f, 0.55f));
    pen.fill(intersect(chest, hollow(bands, 1.2f)), goldDark);
    // The gap under the lid, across the bands too.
    pen.fill(capsule({9, 31}, {55, 31}, 1.4f), dark);
    // The lock plate with its keyhole.
    const Sdf plate = roundRect({26, 25}, {38, 40}, 3);
    pen.outlined(plate, gold, dark, 1.8f);
    pen.fill(intersect(plate, above(29)), rgb(1.0f, 0.92f, 0.50f));
    pen.fill(
        unite({circle({32, 31.5f}, 2.2f), polygon({{30.6f, 32}, {33.4f, 32}, {34, 37}, {30, 37}})}),
        dark);
}

// The voyage's destination: a sand island with one palm, sitting on a strip of sea.
void paintIsland(Pen& pen) {
    const vec4 sea = rgb(0.20f, 0.62f, 0.90f);
    const vec4 seaDark = rgb(0.05f, 0.25f, 0.45f);
    const vec4 sandDark = rgb(0.55f, 0.40f, 0.18f);
    const vec4 trunkDark = rgb(0.30f, 0.18f, 0.08f);
    const vec4 leafDark = rgb(0.08f, 0.30f, 0.12f);
    pen.outlined(roundRect({3, 49}, {61, 58}, 4.5f), sea, seaDark);
    for (const float x : {10.0f, 50.0f}) {
        pen.fill(capsule({x - 3, 53.5f}, {x + 3, 53.5f}, 1.1f), rgb(0.75f, 0.92f, 1.0f));
    }
    const Sdf sand = intersect(ellipse({31, 53}, {22, 11}), above(53));
    pen.outlined(sand, rgb(0.98f, 0.86f, 0.55f), sandDark);
    pen.fill(intersect(sand, ellipse({26, 45}, {11, 4})), rgb(1.0f, 0.94f, 0.72f));
    // The trunk bends to the right as it rises, thinning towards the crown.
    const vec2 crown(36, 21);
    std::vector<Sdf> trunk;
    constexpr int pieces = 6;
    auto at = [&](float t) { return vec2(27.0f + 9.0f * t * t, 46.0f - 25.0f * t); };
    for (int i = 0; i < pieces; ++i) {
        const float t0 = static_cast<float>(i) / pieces;
        const float t1 = static_cast<float>(i + 1) / pieces;
        trunk.push_back(capsule(at(t0), at(t1), 3.4f - 1.2f * t1));
    }
    const Sdf trunkShape = uniteAll(std::move(trunk));
    pen.outlined(trunkShape, rgb(0.66f, 0.44f, 0.22f), trunkDark);
    for (int i = 1; i < pieces; ++i) {
        const vec2 p = at(static_cast<float>(i) / pieces);
        pen.fill(intersect(trunkShape, capsule(p + vec2(-4, 1), p + vec2(4, -1), 0.6f)),
                 rgb(0.46f, 0.29f, 0.13f));
    }
    // Fronds arch out of the crown and droop at their tips, each outlined on its own so
    // that they read as separate leaves even at the size of a meter marker.
    const float pi = std::numbers::pi_v<float>;
    for (const float degrees : {-150.0f, -100.0f, -60.0f, -20.0f, 170.0f, 15.0f}) {
        const vec2 dir(std::cos(degrees * pi / 180.0f), std::sin(degrees * pi / 180.0f));
        const float length = 19.0f;
        auto along = [&](float t) { return crown + dir * (length * t) + vec2(0, 9.0f * t * t); };
        std::vector<Sdf> parts;
        constexpr int steps = 8;
        for (int i = 0; i < steps; ++i) {
            const float t0 = static_cast<float>(i) / steps;
            const float t1 = static_cast<float>(i + 1) / steps;
            parts.push_back(capsule(along(t0), along(t1), 0.6f + 3.6f * std::sin(pi * t1 * 0.85f)));
        }
        const Sdf frond = uniteAll(std::move(parts));
        pen.outlined(frond, rgb(0.34f, 0.78f, 0.30f), leafDark, 1.8f);
        pen.fill(intersect(frond, capsule(along(0.1f), along(0.8f), 0.7f)),
                 rgb(0.20f, 0.55f, 0.20f));
    }
    for (const vec2 nut : {crown + vec2(-3, 3), crown + vec2(2.5f, 4)}) {
        pen.outlined(circle(nut, 2.6f), rgb(0.50f, 0.30f, 0.12f), trunkDark, 1.2f);
    }
}

// The voyage meter's marker: a log raft seen a little from above, with a white square sail
// and a red pennant, so it stands out on the meter's dark bar.
void paintRaftMarker(Pen& pen) {
    const vec4 dark = rgb(0.26f, 0.14f, 0.06f);
    const vec4 wood = rgb(0.80f, 0.52f, 0.26f);
    const Sdf deck = polygon({{13, 41}, {51, 41}, {58, 51}, {6, 51}});
    const Sdf front = roundRect({6, 49}, {58, 57}, 3.5f);
    pen.outlined(unite({deck, front}), wood, dark, 2.2f);
    for (int i = 1; i < 6; ++i) {
        const float t = static_cast<float>(i) / 6.0f;
        pen.fill(intersect(deck, capsule({13 + 38 * t, 41}, {6 + 52 * t, 51}, 0.7f)),
                 rgb(0.58f, 0.35f, 0.15f));
    }
    pen.fill(intersect(unite({deck, front}), roundRect({0, 49}, {64, 57.5f}, 0)),
             rgb(0.60f, 0.36f, 0.16f));
    for (int i = 0; i < 6; ++i) {
        const vec2 end(10.3f + 8.7f * static_cast<float>(i), 53);
        pen.outlined(circle(end, 3.2f), rgb(0.96f, 0.80f, 0.54f), dark, 1.0f);
    }
    pen.outlined(capsule({32, 46}, {32, 6}, 1.6f), rgb(0.50f, 0.30f, 0.13f), dark, 1.5f);
    pen.outlined(polygon({{33, 5}, {33, 12}, {43, 8.5f}}), rgb(0.93f, 0.25f, 0.22f), dark, 1.3f);
    // The sail bellies in the wind: its sides flare out and its hem is drawn up between
    // the corners tied to the deck.
    const Sdf sail = cut(polygon({{16, 12}, {48, 12}, {53, 23}, {54, 39}, {10, 39}, {11, 23}}),
                         circle({32, 60}, 26));
    pen.outlined(sail, white, rgb(0.16f, 0.20f, 0.27f), 2.0f);
    // Shade down the far side, where the cloth curves away.
    pen.fill(intersect(sail, cut(circle({14, 26}, 40), circle({8, 26}, 38))),
             rgb(0.82f, 0.86f, 0.93f));
    pen.outlined(capsule({13, 12}, {51, 12}, 1.5f), rgb(0.50f, 0.30f, 0.13f), dark, 1.2f);
}

// The offline panel's clock: a white face in a navy rim at ten past ten, with a moon at its
// shoulder for the hours spent away.
void paintClock(Pen& pen) {
    const vec4 navy = rgb(0.10f, 0.18f, 0.38f);
    const vec2 c(30, 35);
    constexpr float r = 24.0f;
    pen.outlined(circle(c, r), rgb(0.24f, 0.38f, 0.66f), navy, 2.0f);
    pen.fill(circle(c, r - 4.5f), white);
    pen.fill(cut(circle(c, r - 4.5f), circle(c + vec2(-2, -2), r - 5.0f)),
             rgb(0.82f, 0.86f, 0.93f));
    for (int i = 0; i < 12; ++i) {
        const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 6.0f;
        const vec2 dir(std::sin(a), -std::cos(a));
        const bool quarter = i % 3 == 0;
        pen.fill(capsule(c + dir * (r - 7.5f), c + dir * (r - (quarter ? 10.5f : 8.5f)),
                         quarter ? 1.4f : 0.9f),
                 navy);
    }
    auto hand = [&](float degrees, float length, float width) {
        const float a = degrees * std::numbers::pi_v<float> / 180.0f;
        pen.fill(capsule(c, c + vec2(std::sin(a), -std::cos(a)) * length, width), navy);
    };
    hand(-60.0f, 10.0f, 2.0f);
    hand(60.0f, 14.5f, 1.5f);
    pen.outlined(circle(c, 2.4f), rgb(0.93f, 0.30f, 0.25f), navy, 1.0f);
    const vec2 moon(50, 13);
    const Sdf crescent = cut(circle(moon, 10.0f), circle(moon + vec2(5, -4), 8.0f));
    pen.outlined(crescent, rgb(1.0f, 0.85f, 0.30f), navy, 2.0f);
    pen.fill(intersect(crescent, circle(moon + vec2(-3, -3), 6.0f)), rgb(1.0f, 0.93f, 0.60f));
}

// The hints' hand: a white hand pointing up, its fingertip at (24, 2), the other fingers
// curled beside it, in a dark outline that reads over the sea and over a green button.
void paintHand(Pen& pen) {
    const vec4 dark = rgb(0.10f, 0.16f, 0.26f);
    const Sdf hand = unite({capsule({24, 9}, {24, 36}, 6.5f), capsule({34, 31}, {34, 38}, 6.0f),
                            capsule({43, 33}, {43, 40}, 5.5f), capsule({50, 37}, {50, 42}, 4.5f),
                            roundRect({18, 32}, {54, 57}, 10), capsule({20, 47}, {10, 37}, 5.5f)});
    pen.outlined(hand, white, dark, 2.5f);
    // Shade along the palm's far side, and the creases between the curled fingers.
    pen.fill(intersect(hand, circle({60, 56}, 16)), rgb(0.84f, 0.88f, 0.94f));
    for (const auto& [top, bottom] : {std::pair<vec2, vec2>{{29.5f, 31}, {29.5f, 38}},
                                      std::pair<vec2, vec2>{{38.8f, 34}, {38.8f, 40}},
                                      std::pair<vec2, vec2>{{47.0f, 38}, {47.0f, 42}}}) {
        pen.fill(capsule(top, bottom, 0.9f), dark);
    }
    pen.outlined(roundRect({20, 55}, {54, 64}, 3), rgb(0.98f, 0.82f, 0.45f), dark, 2.0f);
}

// The sound switch: a speaker with its sound waves, and the same speaker crossed out in
// red while the game is silent. White, tinted by the button.
Sdf speaker() {
    return unite(
        {roundRect({9, 24}, {22, 40}, 2), polygon({{20, 24}, {35, 11}, {35, 53}, {20, 40}})});
}

void paintSpeaker(Pen& pen) {
    pen.fill(speaker(), white);
    const Sdf rightOfCone = [](vec2 p) { return 40.0f - p.x; };
    for (const float r : {9.0f, 17.0f}) {
        pen.fill(intersect(hollow(circle({36, 32}, r), 3.6f), rightOfCone), white);
    }
}

void paintSpeakerOff(Pen& pen) {
    pen.fill(speaker(), white);
    const vec4 red = rgb(1.0f, 0.36f, 0.32f);
    pen.fill(unite({capsule({41, 21}, {57, 43}, 3.8f), capsule({57, 21}, {41, 43}, 3.8f)}), red);
}

}  // namespace

std::vector<engine::SpriteArt> spriteArt() {
    return {
        // The "watch to get it free" mark: a play triangle in a ring.
        {"Play", 64, 64, 0, false,
         [](Pen& p) {
             p.fill([](vec2 q) { return std::abs(glm::length(q - vec2(32)) - 27.5f) - 3.0f; },
                    white);
             p.fill(polygon({{25, 19}, {25, 45}, {46, 32}}), white);
         }},
        {"Cross", 64, 64, 0, false,
         [](Pen& p) {
             p.fill(unite({capsule({18, 18}, {46, 46}, 5.5f), capsule({46, 18}, {18, 46}, 5.5f)}),
                    white);
         }},
        {"Wood", 64, 64, 0, false, paintWood},
        {"Plastic", 64, 64, 0, false, paintPlastic},
        {"Metal", 64, 64, 0, false, paintMetal},
        {"Bag", 64, 64, 0, false, paintBag},
        {"Rock_Color", 64, 64, 0, false, paintRock},
        {"Spear_Color", 64, 64, 0, false, paintSpear},
        {"Bow_Color", 64, 64, 0, false, paintBow},
        {"Spear_White", 64, 64, 0, false, nullptr, "Spear_Color"},
        {"Bow_White", 64, 64, 0, false, nullptr, "Bow_Color"},
        {"Emote_Happy", 80, 80, 0, false, paintEmoteHappy},
        {"Chest", 64, 64, 0, false, paintChest},
        {"Island", 64, 64, 0, false, paintIsland},
        {"RaftMarker", 64, 64, 0, false, paintRaftMarker},
        {"Clock", 64, 64, 0, false, paintClock},
        {"Hand", 64, 64, 0, false, paintHand},
        {"Speaker", 64, 64, 0, false, paintSpeaker},
        {"SpeakerOff", 64, 64, 0, false, paintSpeakerOff},
    };
}

}  // namespace raft::scenes
