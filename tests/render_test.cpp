/*
 * Draws scenes into an offscreen surface and judges the result by its pixels. A test builds a
 * small scene in a function, loads it, ticks the engine once so its behaviours run, draws, and
 * copies the surface into a Picture. It then looks at the colour where the camera or canvas puts a
 * point, or counts the pixels in which two frames differ. Drawing does not advance the engine, so
 * a test can change one field between two draws and put the whole difference down to it. Canvas
 * and viewport coordinates run upwards and picture rows downwards, so positions are flipped on the
 * way. The later tests cover the text cache, the PNG encoding, the sprite atlas and the crew in a
 * whole game.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "game/tags.hpp"
#include "game_fixture.hpp"
#include "log_capture.hpp"

#include "app/game_app.hpp"
#include "device/save_store.hpp"
#include "engine/button.hpp"
#include "engine/camera.hpp"
#include "engine/canvas.hpp"
#include "engine/engine.hpp"
#include "engine/label.hpp"
#include "engine/scene.hpp"
#include "engine/shape.hpp"
#include "engine/sprite.hpp"
#include "engine/widget.hpp"
#include "render/offscreen.hpp"
#include "render/sprite_atlas.hpp"
#include "render/text_cache.hpp"
#include "scenes/authoring.hpp"
#include "scenes/sprite_art.hpp"

using namespace raft::engine;
using raft::render::Offscreen;

namespace {

constexpr float dt = 1.0f / 60.0f;

struct Rgb {
    int r, g, b;
    // Asks for a channel that clearly leads, not for an exact value, so shading does not matter:
    // 230, 26, 26 passes, and so does the same red at 60 percent, 138, 15, 15. No colour can be
    // reddish and bluish at once.
    bool reddish() const { return r > 120 && r > 2 * g && r > 2 * b; }
    bool bluish() const { return b > 120 && b > 2 * r && b > 2 * g; }
};

// A frame's pixels, copied out of the offscreen surface.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    // Owns its copy, so it stays valid when the same offscreen is drawn again; comparing two
    // frames rests on that. The surface must hold 32 bits per pixel.
    explicit Picture(const Offscreen& offscreen) {
        const SDL_Surface* s = offscreen.surface();
        width = s->w;
        height = s->h;
        pixels.resize(static_cast<std::size_t>(width * height));
        for (int y = 0; y < height; ++y) {
            // Rows are found by the pitch, which is in bytes and may be larger than width * 4;
            // copying the surface in one block could shift the later rows.
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
            std::copy(row, row + width, pixels.begin() + y * width);
        }
    }
    // Coordinates outside the picture are moved to its nearest edge pixel, so a look past the
    // border reads the border's colour and not foreign memory. The picture must not be empty.
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(std::clamp(y, 0, height - 1) * width +
                                               std::clamp(x, 0, width - 1))];
    }
    Rgb rgb(int x, int y) const {
        const std::uint32_t p = at(x, y);
        // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top byte is ignored.
        return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
                static_cast<int>(p & 255)};
    }
    Rgb rgb(const glm::vec2& p) const { return rgb(static_cast<int>(p.x), static_cast<int>(p.y)); }
};

// Design pixels of a rectangle, x right and y down.
struct PixelRect {
    // x1 and y1 lie just past the last pixel, so x1 - x0 is the width.
    int x0, y0, x1, y1;
    bool contains(int x, int y, int margin = 0) const {
        // The margin widens the rectangle on all four sides: with x0 = 10, x1 = 20 and a margin of
        // 2, x from 8 to 21 is inside.
        return x >= x0 - margin && x < x1 + margin && y >= y0 - margin && y < y1 + margin;
    }
};

// Where a widget on a full-screen 540 x 960 canvas lands.
PixelRect pixelsOf(const Rect& r) {
    // Flips the y axis: a rectangle from 640 to 720 above the bottom covers rows 240 to 320.
    // Rounding goes outwards, so a pixel the edge only partly covers belongs to the rectangle.
    return {static_cast<int>(std::floor(r.min.x)), static_cast<int>(std::floor(960.0f - r.max.y)),
            static_cast<int>(std::ceil(r.max.x)), static_cast<int>(std::ceil(960.0f - r.min.y))};
}

struct Difference {
    int inside = 0;
    int outside = 0;
    // The starting values lie beyond any column, so the first difference replaces both. With
    // nothing different inside they stay at 1 << 30 and -1, so look at the inside count first.
    int minX = 1 << 30;
    int maxX = -1;
};

// Sorts each differing pixel by where it lies. Those outside the rectangle but within the margin
// count on neither side, which forgives soft edges; a margin of 0 forgives nothing. Both pictures
// must have the same size, as the loop follows a's.
Difference compare(const Picture& a, const Picture& b, const PixelRect& rect, int margin) {
    Difference d;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (a.at(x, y) == b.at(x, y)) {
                continue;
            }
            if (rect.contains(x, y)) {
                ++d.inside;
                d.minX = std::min(d.minX, x);
                d.maxX = std::max(d.maxX, x);
            } else if (!rect.contains(x, y, margin)) {
                ++d.outside;
            }
        }
    }
    return d;
}

// Walks b by a's length, so both pictures must come from frames of the same size.
int differingPixels(const Picture& a, const Picture& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        n += a.pixels[i] != b.pixels[i] ? 1 : 0;
    }
    return n;
}

Camera& addCamera(Scene& scene, glm::vec3 position, glm::vec3 degrees, float size) {
    auto& o = scene.createObject("Main Camera");
    // The tests ask the engine for its main camera afterwards, and this tag marks the object as
    // that one.
    o.setTag(raft::engine::mainCameraTag);
    o.transform().setLocalPosition(position);
    o.transform().setLocalEulerAngles(degrees);
    auto& camera = o.addBehaviour<Camera>();
    // Half the height of the view in world units: with 5, the 960 rows show 10 units, which makes
    // 96 pixels to a unit.
    camera.orthographicSize = size;
    return camera;
}

Shape& addShape(Scene& scene, Shape::Kind kind, glm::vec3 position, Colour colour,
                glm::vec3 size = glm::vec3(1.0f), glm::vec3 degrees = glm::vec3(0.0f)) {
    return raft::scenes::authoring::addShape(scene.root(), "Shape", kind, position, size, colour,
                                             degrees);
}

SceneObject& addCanvas(Scene& scene, int sortOrder = 0) {
    auto& o = scene.createObject("Canvas");
    o.addBehaviour<Canvas>().sortOrder = sortOrder;
    return o;
}

Widget& addWidget(SceneObject& o, glm::vec2 position, glm::vec2 size) {
    auto& w = o.addBehaviour<Widget>();
    w.position = position;
    w.size = size;
    return w;
}

// One name serves for both the object and its sprite, so a test can find the object again by the
// sprite's name.
Sprite& addSprite(SceneObject& parent, const char* name, Colour colour, glm::vec2 position,
                  glm::vec2 size) {
    auto& o = parent.createChild(name);
    addWidget(o, position, size);
    auto& s = o.addBehaviour<Sprite>();
    s.spriteName = name;
    s.colour = colour;
    return s;
}

constexpr Colour red{0.9f, 0.1f, 0.1f, 1.0f};
constexpr Colour blue{0.1f, 0.1f, 0.9f, 1.0f};

struct RenderTest : ::testing::Test {
    Engine engine{3};
    Offscreen offscreen{designResolution, raft::scenes::spriteArt()};

    // The tick lets the behaviours run once before the first draw. The build function has finished
    // by the time load returns, so pointers it stored in the test's locals are set.
    void load(std::function<void(Scene&)> build) {
        engine.registerScene("T", std::move(build));
        engine.loadScene("T");
        engine.tick(dt);
    }
    // Draws without ticking, so time and layout input stay as they were and two calls in a row
    // show the same instant.
    Picture draw() {
        offscreen.draw(engine);
        return Picture(offscreen);
    }
    // Where the main camera shows a world point, in design pixels.
    glm::vec2 pixelOf(const glm::vec3& world) const {
        // The viewport runs from 0 to 1 with y upwards, so its middle (0.5, 0.5) becomes pixel
        // (270, 480) and its top edge becomes row 0. The scene needs a main camera.
        const glm::vec3 v = engine.mainCamera()->worldToViewportPoint(world);
        return {v.x * 540.0f, (1.0f - v.y) * 960.0f};
    }
};

}  // namespace

// The box is drawn where the camera's own projection puts it, for cameras looking down,
// tilted like the game's, and turned, with the box moved, turned and stretched.
TEST_F(RenderTest, ShapeLandsWhereTheCameraProjectsIt) {
    struct Case {
        glm::vec3 cameraAt, cameraDegrees;
        float size;
        glm::vec3 boxAt, boxDegrees, boxSize;
    };
    const Case cases[] = {
        {{0, 20, 0}, {90, 0, 0}, 5, {1, 0, 2}, {0, 0, 0}, {1, 1, 1}},
        {{0, 30, -30}, {45, 0, 0}, 12, {-3, 0, 5}, {0, 30, 0}, {1.5f, 1, 1}},
        {{0, 10, -10}, {40, 30, 0}, 6, {5.5f, 1, 0}, {10, 45, 20}, {2, 0.5f, 1}},
    };
    for (const Case& c : cases) {
        // An engine for each case keeps the earlier case's camera and box out of the picture; the
        // offscreen is shared and redrawn.
        Engine local{1};
        local.registerScene("T", [&](Scene& scene) {
            addCamera(scene, c.cameraAt, c.cameraDegrees, c.size);
            addShape(scene, Shape::Kind::Box, c.boxAt, red, c.boxSize, c.boxDegrees);
        });
        local.loadScene("T");
        local.tick(dt);
        offscreen.draw(local);
        const Picture picture(offscreen);
        const glm::vec3 v = local.mainCamera()->worldToViewportPoint(c.boxAt);
        const glm::vec2 at(v.x * 540.0f, (1.0f - v.y) * 960.0f);
        // A condition on the case itself: with the box at least 100 pixels from the left and right
        // edges and the top and bottom, the second point chosen below stays on the screen too.
        ASSERT_TRUE(at.x > 100 && at.x < 440 && at.y > 100 && at.y < 860) << at.x << "," << at.y;
        EXPECT_TRUE(picture.rgb(at).reddish()) << "box at " << at.x << "," << at.y;
        // Steps towards the roomier side: from x 250 to 450, but from x 300 to 100. No red there
        // shows that the frame was not simply red all over.
        const glm::vec2 away(at.x < 270 ? at.x + 200 : at.x - 200,
                             at.y < 480 ? at.y + 300 : at.y - 300);
        EXPECT_FALSE(picture.rgb(away).reddish());
    }
}

// Near covers far whatever the order of the objects in the scene, and a shape under the
// sea is hidden by it.
TEST_F(RenderTest, NearerShapesCoverFartherOnesAndTheSeaCoversWhatIsBelow) {
    // Both orders must give the same picture; drawing in scene order would let the sphere cover
    // the nearer box in one of them.
    for (const bool nearFirst : {true, false}) {
        Engine local{1};
        local.registerScene("T", [&](Scene& scene) {
            addCamera(scene, {0, 30, -30}, {45, 0, 0}, 8);
            // Along the view direction: the blue box is 4 units nearer the camera.
            const glm::vec3 towardCamera = glm::normalize(glm::vec3(0, 1, -1)) * 4.0f;
            if (nearFirst) {
                addShape(scene, Shape::Kind::Box, towardCamera, blue);
            }
            addShape(scene, Shape::Kind::Sphere, {0, 0, 0}, red, glm::vec3(2.0f));
            if (!nearFirst) {
                addShape(scene, Shape::Kind::Box, towardCamera, blue);
            }
            addShape(scene, Shape::Kind::Box, {4, -2, 0}, red);  // well under the sea
            // An opaque green sea at height 0, so red seen at the sunken box's place could only
            // come from the box itself.
            addShape(scene, Shape::Kind::Water, {0, 0, 0}, {0.2f, 0.7f, 0.3f, 1}, {60, 0, 60});
        });
        local.loadScene("T");
        local.tick(dt);
        offscreen.draw(local);
        const Picture picture(offscreen);
        auto pixel = [&](glm::vec3 world) {
            const glm::vec3 v = local.mainCamera()->worldToViewportPoint(world);
            return picture.rgb(glm::vec2(v.x * 540.0f, (1.0f - v.y) * 960.0f));
        };
        // The blue box lies on the line from the origin to the camera, so both shapes project onto
        // this pixel and the nearer one has to win.
        EXPECT_TRUE(pixel({0, 0, 0}).bluish()) << "near box first: " << nearFirst;
        // 0.8 to the side is past the box's half width of 0.5 but still within the sphere's radius
        // of 1.
        EXPECT_TRUE(pixel({0.8f, 0, 0}).reddish()) << "the sphere shows round the box";
        EXPECT_FALSE(pixel({4, -2, 0}).reddish()) << "the sunken box shows through the sea";
    }
}

// A triangle far larger than the screen is clipped, not handed to the rasteriser whole.
TEST_F(RenderTest, HugeShapeStillFillsTheScreen) {
    load([](Scene& scene) {
        addCamera(scene, {0, 20, 0}, {90, 0, 0}, 5);
        // The turn of 17 degrees keeps the plane's edges from running parallel to the screen's.
        addShape(scene, Shape::Kind::Plane, {0, 0, 0}, red, {1e6f, 1, 1e6f}, {0, 17, 0});
    });
    const Picture picture = draw();
    // Two opposite corners and the middle, so losing part of the plane while clipping would leave
    // one of them uncovered.
    for (const glm::vec2 p : {glm::vec2(2, 2), glm::vec2(270, 480), glm::vec2(537, 957)}) {
        EXPECT_TRUE(picture.rgb(p).reddish()) << p.x << "," << p.y;
    }
}

TEST_F(RenderTest, SeaMovesWithTime) {
    load([](Scene& scene) {
        addCamera(scene, {0, 30, -30}, {45, 0, 0}, 12);
        addShape(scene, Shape::Kind::Water, {0, 0, 0}, {0.12f, 0.55f, 0.78f, 1}, {90, 0, 90});
    });
    const Picture first = draw();
    EXPECT_EQ(differingPixels(first, draw()), 0) << "the same instant draws the same frame";
    // Moves the clock by hand and does not tick, so time is the one thing that differs between the
    // two frames.
    engine.time().time += 0.5;
    const Picture later = draw();
    // Most of the screen is sea, and much of it changes shade in half a second.
    EXPECT_GT(differingPixels(first, later), 540 * 960 / 10);
}

// Text appears inside its label's rectangle, placed by its alignment, and nowhere else.
TEST_F(RenderTest, LabelTextStaysInsideItsRectangle) {
    Label* label = nullptr;
    load([&](Scene& scene) {
        auto& o = addCanvas(scene).createChild("Label");
        addWidget(o, {0, 200}, {360, 80});
        label = &o.addBehaviour<Label>();
        label->fontSize = 36;
        label->colour = {1.0f, 0.9f, 0.2f, 1.0f};
    });
    const PixelRect rect = pixelsOf(label->sceneObject().getBehaviour<Widget>()->rect());
    // The frame without text is the baseline: whatever differs from it later was drawn by the
    // label.
    label->text = "";
    const Picture empty = draw();
    for (const auto align : {Label::Align::Left, Label::Align::Center, Label::Align::Right}) {
        label->text = "Sharks ahead!";
        label->align = align;
        // Bold for the centred case, so that both faces are drawn in the course of the loop.
        label->bold = align == Label::Align::Center;
        const Difference d = compare(empty, draw(), rect, 2);
        EXPECT_GT(d.inside, 300);
        EXPECT_EQ(d.outside, 0);
        const int middle = (rect.x0 + rect.x1) / 2;
        switch (align) {
            case Label::Align::Left:
                // The rectangle covers columns 90 to 449 with its middle at 270, so the text has
                // to start by column 96 and end before 350.
                EXPECT_LE(d.minX - rect.x0, 6);
                EXPECT_LT(d.maxX, middle + 80);
                break;
            case Label::Align::Center:
                // Compares the middle of what was drawn with the middle of the box, so the width
                // of the text does not matter.
                EXPECT_LE(std::abs((d.minX + d.maxX) / 2 - middle), 4);
                break;
            case Label::Align::Right:
                // x1 is one past the last column, so the last one is x1 - 1.
                EXPECT_LE(rect.x1 - 1 - d.maxX, 6);
                EXPECT_GT(d.minX, middle - 80);
                break;
        }
    }
}

// Text too wide for its box is drawn smaller, and a label that may wrap breaks onto more
// lines; either way nothing is drawn outside the box, whatever the text.
TEST_F(RenderTest, LongTextIsFittedIntoItsBox) {
    struct Case {
        const char* text;
        glm::vec2 box;
        bool wrap;
        bool manyLines;  // drawn taller than one line
    };
    const Case cases[] = {
        {"Gull & Anchor Rope Works", {300, 44}, false, false},
        {"1.234.567.890.123,4", {160, 40}, false, false},
        {"Would you rate it in the store? It helps the crew a lot.", {260, 120}, true, true},
        {"Unbreakable-word-too-long", {120, 40}, true, false},
        // Too long even at the smallest size: cut at the box's edges.
        {"A-word-far-too-long-for-any-box-that-a-label-could-ever-have", {60, 40}, true, false},
    };
    Label* label = nullptr;
    load([&](Scene& scene) {
        auto& o = addCanvas(scene).createChild("Label");
        label = &o.addBehaviour<Label>();
        addWidget(o, {0, 200}, {300, 44});
        label->fontSize = 32;
        label->bold = true;
    });
    // Kept as a reference because the size is changed between draws; the next draw has to follow
    // it without a tick.
    auto& widget = *label->sceneObject().getBehaviour<Widget>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        widget.size = c.box;
        label->wrap = c.wrap;
        label->text = "";
        // Taken anew after the box and the wrapping changed, so the text alone makes the
        // difference to the next frame.
        const Picture empty = draw();
        label->text = c.text;
        const PixelRect rect = pixelsOf(widget.rect());
        const Picture drawn = draw();
        // With a margin of 0, a single pixel outside the box fails the case.
        const Difference d = compare(empty, drawn, rect, 0);
        EXPECT_GT(d.inside, 100);
        EXPECT_EQ(d.outside, 0) << "drawn from x " << d.minX << " to " << d.maxX;
        // The two start crossed over, so the first pixel found sets both; without one, bottom -
        // top would be negative and pass for a single line.
        int top = rect.y1;
        int bottom = rect.y0;
        for (int y = rect.y0; y < rect.y1; ++y) {
            for (int x = rect.x0; x < rect.x1; ++x) {
                if (empty.at(x, y) != drawn.at(x, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        // More than 48 rows, one and a half times the font size of 32, counts as several lines.
        EXPECT_EQ(bottom - top > 48, c.manyLines) << "text rows " << top << " to " << bottom;
    }
    // What fits is left at its size.
    widget.size = {360, 60};
    label->wrap = false;
    label->text = "Lv.7";
    // This frame is drawn at font size 32 and the next at 16. Had the larger text been shrunk to
    // fit, the two could look alike; a clear difference shows it kept its size.
    const Picture small = draw();
    label->fontSize = 16;
    EXPECT_GT(compare(draw(), small, pixelsOf(widget.rect()), 0).inside, 300);
}

// A label with an outline is ringed in the outline's colour, so white text reads on a pale
// background; without one, no dark pixel appears.
TEST_F(RenderTest, OutlinedTextIsRingedInItsOutlineColour) {
    Label* label = nullptr;
    load([&](Scene& scene) {
        auto& canvas = addCanvas(scene);
        // The backdrop's channels add up to about 670 and white text to 765, both far above the
        // limit of 200 used below, so neither is taken for the outline.
        addSprite(canvas, "White", {0.75f, 0.88f, 1.0f, 1.0f}, {0, 0}, {540, 960});
        auto& o = canvas.createChild("Label");
        addWidget(o, {0, 0}, {300, 80});
        label = &o.addBehaviour<Label>();
        label->text = "+10";
        label->fontSize = 40;
        label->bold = true;
    });
    const PixelRect rect = pixelsOf(label->sceneObject().getBehaviour<Widget>()->rect());
    auto darkPixels = [&](const Picture& p) {
        int n = 0;
        // Looks 4 pixels past the rectangle on each side, so an outline that spills over it is
        // counted as well.
        for (int y = rect.y0 - 4; y < rect.y1 + 4; ++y) {
            for (int x = rect.x0 - 4; x < rect.x1 + 4; ++x) {
                const Rgb c = p.rgb(x, y);
                // The outline's colour adds up to about 39 of 765, so pixels well into the ring
                // stay under 200 even when slightly blended.
                n += c.r + c.g + c.b < 200 ? 1 : 0;
            }
        }
        return n;
    };
    EXPECT_EQ(darkPixels(draw()), 0);
    label->outline = {0.0f, 0.05f, 0.1f, 1.0f};
    EXPECT_GT(darkPixels(draw()), 150);
    // Makes the text fully transparent but leaves the outline's own alpha at 1, so the ring has to
    // take its alpha from the text.
    label->colour.a = 0.0f;
    EXPECT_EQ(darkPixels(draw()), 0) << "the outline fades with its text";
}

// A frame of another shape than the design's is letterboxed; a panel's dimmer that covers
// the whole frame darkens the bars beside it just as much.
TEST(RenderLetterbox, ADimmerOverTheWholeFrameDimsTheBarsToo) {
    Engine engine{3};
    Offscreen offscreen{{700, 960}};  // bars of 80 pixels left and right
    Sprite* dimmer = nullptr;
    engine.registerScene("T", [&](Scene& scene) {
        auto& canvas = addCanvas(scene);
        // Starts fully transparent, so the first frame gives the undimmed brightness. It is added
        // before the panel and therefore lies beneath it.
        dimmer = &addSprite(canvas, "White", {0.0f, 0.0f, 0.0f, 0.0f}, {0, 0}, {540, 960});
        addSprite(canvas, "Panel", blue, {0, 0}, {300, 300});
    });
    engine.loadScene("T");
    engine.tick(dt);
    auto brightness = [](const Rgb& c) { return c.r + c.g + c.b; };
    offscreen.draw(engine);
    const Picture clear(offscreen);
    dimmer->colour = {0.0f, 0.0f, 0.0f, 0.6f};
    offscreen.draw(engine);
    const Picture dimmed(offscreen);
    // One point in the left bar, one in the right bar, which starts at column 620, and one in the
    // design area beside the panel.
    for (const glm::vec2 p : {glm::vec2(10, 480), glm::vec2(690, 20), glm::vec2(150, 900)}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        const int before = brightness(clear.rgb(p));
        // Black at 0.6 lets 0.4 of the brightness through. The allowance of 12 is on the sum of
        // three channels, about 4 for each.
        EXPECT_NEAR(brightness(dimmed.rgb(p)), before * 0.4, 12);
    }
    EXPECT_TRUE(dimmed.rgb(350, 480).bluish()) << "the panel over the dimmer stays bright";
}

TEST_F(RenderTest, PressedButtonLooksPressedUntilReleased) {
    Sprite* sprite = nullptr;
    load([&](Scene& scene) {
        auto& canvas = addCanvas(scene);
        sprite = &addSprite(canvas, "Button", {1.0f, 0.75f, 0.3f, 1}, {0, -300}, {200, 90});
        sprite->sceneObject().addBehaviour<Button>().pressedTint = {0.6f, 0.6f, 0.6f, 1};
    });
    const Rect rect = sprite->sceneObject().getBehaviour<Widget>()->rect();
    const PixelRect pixels = pixelsOf(rect);
    auto brightness = [&](const Picture& p) {
        long sum = 0;
        for (int y = pixels.y0; y < pixels.y1; ++y) {
            for (int x = pixels.x0; x < pixels.x1; ++x) {
                const Rgb c = p.rgb(x, y);
                sum += c.r + c.g + c.b;
            }
        }
        return sum;
    };
    const Picture up = draw();
    engine.input().press(rect.center());  // screen and canvas share units here
    // Input takes effect in a tick; drawing straight after the press would still show the button
    // released.
    engine.tick(dt);
    ASSERT_TRUE(sprite->sceneObject().getBehaviour<Button>()->isPressed());
    const Picture down = draw();
    // The tint has to stay within the button; a margin of 0 lets nothing beside it change.
    EXPECT_EQ(compare(up, down, pixels, 0).outside, 0);
    // The tint multiplies by 0.6, so staying below 0.7 leaves some room for rounding and for
    // pixels at the soft edge.
    EXPECT_LT(brightness(down), brightness(up) * 7 / 10);
    engine.input().release(rect.center());
    engine.tick(dt);
    // Not just similar but the same frame: releasing must leave no trace of the tint.
    EXPECT_EQ(differingPixels(up, draw()), 0);

    // A pointer dropped while pressing (the window lost focus) lets go without a click.
    auto& button = *sprite->sceneObject().getBehaviour<Button>();
    int clicks = 0;
    // The handler writes to a local of this test, so the engine must not be ticked with a click
    // once the test has returned.
    button.onClick = [&] { ++clicks; };
    engine.input().press(rect.center());
    engine.tick(dt);
    ASSERT_TRUE(button.isPressed());
    engine.input().drop();
    engine.tick(dt);
    EXPECT_FALSE(button.isPressed());
    EXPECT_EQ(differingPixels(up, draw()), 0);
    // The release comes after the pointer was dropped, so no press belongs to it and the handler
    // must stay silent.
    engine.input().release(rect.center());
    engine.tick(dt);
    EXPECT_EQ(clicks, 0);
}

// Screen canvases stack by sort order, then hierarchy order; inside a canvas, children
// cover their parents; a sprite name the atlas lacks draws as plain white, tinted.
TEST_F(RenderTest, CanvasesAndSpritesStackInDrawOrder) {
    load([](Scene& scene) {
        // Created first but with the higher sort order, so it can end up on top only if the sort
        // order outranks the order of creation.
        auto& top = addCanvas(scene, 1);
        addSprite(top, "White", red, {0, 0}, {100, 100});
        auto& bottom = addCanvas(scene, 0);
        addSprite(bottom, "Panel", blue, {0, 0}, {300, 300});
        addSprite(bottom, "White", blue, {0, 300}, {100, 100});
        auto& child = bottom.findChild("White")->createChild("Child");
        // Stretched over its parent with a size of 0, so it covers the parent fully and hides the
        // parent's blue.
        addWidget(child, {0, 0}, {0, 0}).anchorTo(Anchor::Stretch);
        auto& tinted = child.addBehaviour<Sprite>();
        tinted.spriteName = "NoSuchSprite";
        tinted.colour = red;
    });
    const Picture picture = draw();
    EXPECT_TRUE(picture.rgb(270, 480).reddish()) << "sort order 1 over 0";
    // The panel covers rows 330 to 630 and the red square 430 to 530, so row 360 shows the panel
    // alone.
    EXPECT_TRUE(picture.rgb(270, 480 - 120).bluish()) << "the panel round it";
    // 300 units up on the canvas is row 180. The missing sprite is drawn white, and white tinted
    // red comes out red.
    EXPECT_TRUE(picture.rgb(270, 480 - 300).reddish()) << "the child over its parent";
    EXPECT_FALSE(picture.rgb(270, 480 - 420).bluish()) << "nothing drawn there";
}

// A name the atlas lacks is said once per name for the run, however often it is drawn, so a
// misspelt sprite is noticed without flooding the log.
TEST_F(RenderTest, AMissingSpriteNameIsWarnedOncePerName) {
    load([](Scene& scene) {
        auto& canvas = addCanvas(scene);
        addSprite(canvas, "Wodo", red, {0, 0}, {100, 100});
        addSprite(canvas, "Wodo", blue, {0, 200}, {100, 100});
        addSprite(canvas, "Plnak", blue, {0, -200}, {100, 100});
        addSprite(canvas, "Wood", blue, {200, 0}, {100, 100});
    });
    // Set up after loading and before the first draw, so it catches just what drawing says.
    LogCapture log;
    // Three frames with two sprites named 'Wodo' make six chances to warn, and one warning is
    // expected.
    for (int i = 0; i < 3; ++i) {
        draw();
    }
    EXPECT_EQ(log.warnings("No sprite named 'Wodo'"), 1) << log.text();
    EXPECT_EQ(log.warnings("No sprite named 'Plnak'"), 1) << log.text();
    // The total of 2 also shows that 'Wood', which the atlas has, brought no warning.
    EXPECT_EQ(log.warnings(), 2) << log.text();
}

// A window scaled off the design size by an odd factor, filtering as the window does: a
// rounded panel is one flat colour across its inside, with no seam where its stretched edges
// meet its centre.
TEST(RenderScaled, PanelHasNoSeamsAtAnOddScale) {
    // SDL reads this hint when a texture is created, so it has to be set before the offscreen
    // makes its textures.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    Engine engine{3};
    Offscreen offscreen{{389, 691}};
    engine.registerScene("T", [](Scene& scene) {
        auto& canvas = addCanvas(scene);
        // A red backdrop behind the blue panel makes a gap or a blended line between the panel's
        // pieces stand out.
        addSprite(canvas, "White", red, {0, 0}, {540, 960});
        addSprite(canvas, "Panel", blue, {7, -3}, {301, 203});
    });
    engine.loadScene("T");
    engine.tick(dt);
    offscreen.draw(engine);
    const Picture picture(offscreen);
    // Drops the hint again, so textures made by later tests are not filtered linearly because of
    // this one.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, nullptr);

    // The panel spans design x 126.5..427.5 and y 380.5..583.5, 389 / 540 of that here;
    // the outermost pixels are its soft edge.
    const float k = 389.0f / 540.0f;
    // Rounds inwards and skips 3 more pixels for the soft edge: 126.5 becomes 91.1, then 92, then
    // 95, and on the right 427.5 becomes 307, then 304.
    const int left = static_cast<int>(std::ceil(126.5f * k)) + 3;
    const int right = static_cast<int>(427.5f * k) - 3;
    const int top = static_cast<int>(std::ceil(380.5f * k)) + 3;
    const int bottom = static_cast<int>(583.5f * k) - 3;
    const Rgb inside = picture.rgb((left + right) / 2, (top + bottom) / 2);
    ASSERT_TRUE(inside.bluish());
    // A difference of up to 6 in a channel passes as rounding from the filter.
    auto same = [&](int x, int y) {
        const Rgb c = picture.rgb(x, y);
        return std::abs(c.r - inside.r) <= 6 && std::abs(c.g - inside.g) <= 6 &&
               std::abs(c.b - inside.b) <= 6;
    };
    int seams = 0;
    // One row and one column through the middle cross the joins on all four sides, so the whole
    // area need not be scanned.
    for (int x = left; x <= right; ++x) {
        seams += same(x, (top + bottom) / 2) ? 0 : 1;
    }
    for (int y = top; y <= bottom; ++y) {
        seams += same((left + right) / 2, y) ? 0 : 1;
    }
    EXPECT_EQ(seams, 0);
}

// A world canvas hangs at its object's projection, sized by its world units per unit.
TEST_F(RenderTest, WorldCanvasHangsAtItsObjectAtWorldScale) {
    load([](Scene& scene) {
        addCamera(scene, {0, 20, 0}, {90, 0, 0}, 5);  // 96 pixels per world unit
        auto& o = scene.createObject("Overhead");
        o.transform().setLocalPosition({1, 2, 1});
        auto& canvas = o.addBehaviour<Canvas>();
        canvas.mode = Canvas::Mode::World;
        canvas.size = {100, 20};
        canvas.worldUnitsPerUnit = 0.02f;
        auto& bar = o.createChild("Bar");
        // Fills the whole canvas, so the extent of the red is the extent of the canvas.
        addWidget(bar, {0, 0}, {0, 0}).anchorTo(Anchor::Stretch);
        bar.addBehaviour<Sprite>().colour = red;
    });
    const Picture picture = draw();
    const glm::vec2 at = pixelOf({1, 2, 1});
    ASSERT_TRUE(picture.rgb(at).reddish());
    int left = static_cast<int>(at.x);
    int right = left;
    const int row = static_cast<int>(at.y);
    // Needs the limit because reading past the border returns the border's own colour; a bar
    // reaching the edge would otherwise keep the loop going.
    while (picture.rgb(left - 1, row).reddish() && left > 0) {
        --left;
    }
    while (picture.rgb(right + 1, row).reddish() && right < 539) {
        ++right;
    }
    // 100 units of 0.02 make 2 world units, and at 96 pixels each that is 192 pixels. Both ends
    // belong to the bar, hence the + 1.
    EXPECT_NEAR(right - left + 1, 100 * 0.02f * 96, 2);
    EXPECT_NEAR((left + right) / 2.0f, at.x, 2);
}

TEST(RenderLoading, LoadingPercentageShows) {
    raft::app::GameApp app(raft::device::SaveStore::openInMemory(),
                           *raft::device::Culture::named("en-US"), 1);
    // Few enough frames that the loading scene is still the one on show.
    app.frames(3);
    SceneObject* object = app.engine().findByName("LoadingPercentage");
    ASSERT_NE(object, nullptr);
    auto* label = object->getBehaviour<Label>();
    auto* widget = object->getBehaviour<Widget>();
    ASSERT_NE(label, nullptr);
    ASSERT_NE(widget, nullptr);
    ASSERT_NE(widget->canvas(), nullptr);
    ASSERT_FALSE(label->text.empty());
    const glm::vec2 size = widget->canvas()->size;
    const Rect r = widget->rect();
    // The canvas may have another size than the frame, so pixelsOf does not fit here. Each
    // coordinate is scaled by the ratio of the two, with y flipped: x 270 on a canvas 1080 wide is
    // column 135.
    const PixelRect rect{static_cast<int>(r.min.x * 540 / size.x),
                         static_cast<int>((size.y - r.max.y) * 960 / size.y),
                         static_cast<int>(r.max.x * 540 / size.x),
                         static_cast<int>((size.y - r.min.y) * 960 / size.y)};

    Offscreen offscreen{designResolution, raft::scenes::spriteArt()};
    offscreen.draw(app.engine());
    const Picture shown(offscreen);
    // Copied for the message below, because the label's own text is cleared before the comparison.
    const std::string text = label->text;
    label->text.clear();
    // Drawn without running another frame, in which the loading code could write the percentage
    // back.
    offscreen.draw(app.engine());
    EXPECT_GT(compare(shown, Picture(offscreen), rect, 0).inside, 50) << "'" << text << "'";
}

TEST(RenderText, MissingFontDrawsNoTextAndCacheForgetsUnusedEntries) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    {
        // The caches live in an inner block so that their textures go before the renderer that
        // made them. Fonts that cannot be opened give null for either face instead of an error.
        raft::render::TextCache missing(renderer, "/nonexistent/font.ttf", "/nonexistent/b.ttf");
        EXPECT_EQ(missing.get("Hello", 20, false), nullptr);
        EXPECT_EQ(missing.get("Hello", 20, true), nullptr);

        raft::render::TextCache cache(renderer, RAFT_FONT_PATH, RAFT_BOLD_FONT_PATH);
        const auto* hello = cache.get("Hello", 20, false);
        ASSERT_NE(hello, nullptr);
        EXPECT_GT(hello->width, hello->height);
        // Compares the pointers: the same text, size and face must give back the very same entry.
        EXPECT_EQ(cache.get("Hello", 20, false), hello) << "the same text is not made again";
        EXPECT_NE(cache.get("Hello", 20, true), nullptr);
        // Empty text gives null and leaves no entry, so the count below is 2, one for each face.
        EXPECT_EQ(cache.get("", 20, false), nullptr);
        EXPECT_EQ(cache.size(), 2u);

        const auto start = raft::render::TextCache::Clock::now();
        // The time is handed in, so the test can jump ahead by seconds without waiting.
        cache.endFrame(start + std::chrono::seconds(1));
        EXPECT_NE(cache.get("Hello", 20, false), nullptr);  // used again at 1 s
        // The regular text was used at 1 s and is 2.5 s old here, within the 3 s that the bold one
        // has exceeded.
        cache.endFrame(start + std::chrono::milliseconds(3500));
        EXPECT_EQ(cache.size(), 1u) << "the bold one went unused for over 3 s";
        cache.endFrame(start + std::chrono::seconds(10));
        EXPECT_EQ(cache.size(), 0u);
        // The open fonts go as well once no text uses them.
        EXPECT_EQ(cache.fontCount(), 0u);

        // A label whose text changes every frame cannot grow the cache without bound.
        for (int i = 0; i < 700; ++i) {
            // No frame ends during this loop, so the limit has to be kept by get itself and not by
            // the clean-up in endFrame.
            cache.get(std::to_string(i), 12, false);
        }
        EXPECT_LE(cache.size(), raft::render::TextCache::maxEntries);
    }
    // The renderer draws into the surface, so it has to be destroyed first.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

// The frame is encoded in memory, for the app to write with checked writes of its own
// (tests/cli_test.cpp holds what happens when they fail).
TEST(RenderOffscreen, EncodesTheFrameAsAPngInMemory) {
    Engine engine;
    // Half the design size each way, with an engine that has no scene loaded: an empty frame still
    // has to encode.
    Offscreen offscreen({270, 480});
    offscreen.draw(engine);
    EXPECT_EQ(offscreen.surface()->w, 270);
    std::string error;
    const auto png = offscreen.encodePng(error);
    // An empty result means failure, and the reason is then in the string passed in.
    ASSERT_TRUE(png) << error;
    ASSERT_GT(png->size(), 100u);
    // The eight bytes that open a PNG stream.
    EXPECT_EQ(png->substr(0, 8), "\x89PNG\r\n\x1a\n");
    // SDL reads the bytes in place, so png has to outlive the call; the final 1 makes the loader
    // close the stream itself.
    SDL_Surface* decoded =
        IMG_Load_RW(SDL_RWFromConstMem(png->data(), static_cast<int>(png->size())), 1);
    ASSERT_NE(decoded, nullptr) << IMG_GetError();
    EXPECT_EQ(decoded->w, 270);
    EXPECT_EQ(decoded->h, 480);
    SDL_FreeSurface(decoded);
}

// The atlas paints the art it is handed after its own plain shapes, each in its own region,
// a white copy with the silhouette of its original; a copy of a sprite it lacks is said and
// left empty, and the rest still paints.
TEST(RenderAtlas, PaintsTheArtItIsHandedAfterItsPlainShapes) {
    using raft::render::SpriteAtlas;
    using Pen = raft::engine::SpritePen;
    // One painted sprite, one copy of it, and one copy whose original is not in the list. The
    // circle has its middle at (8, 8) and a radius of 4, so (8, 8) is inside it and (1, 1) is
    // outside.
    const std::vector<raft::engine::SpriteArt> art = {
        {"Dot", 16, 16, 0, false,
         [](Pen& pen) {
             pen.fill(raft::engine::sdf::circle({8, 8}, 4), {1, 0, 0, 1});
         }},
        {"Dot_White", 16, 16, 0, false, nullptr, "Dot"},
        {"Ghost_White", 16, 16, 0, false, nullptr, "Ghost"},
    };
    std::map<std::string, SpriteAtlas::Region, std::less<>> regions;
    LogCapture log;
    // Returns a surface that the caller frees and fills regions with the place of each sprite on
    // it.
    SDL_Surface* surface = SpriteAtlas::paint(art, regions);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    EXPECT_EQ(log.warnings("copies 'Ghost'"), 1) << log.text();
    for (const char* name : {"White", "Panel", "HealthBar", "Dot", "Dot_White", "Ghost_White"}) {
        EXPECT_EQ(regions.count(name), 1u) << name;
    }
    // Takes coordinates within a sprite and adds its region's corner; the pitch counts bytes, so
    // the row is found before the cast to 32-bit pixels.
    auto pixel = [&](const char* name, int x, int y) {
        const SDL_Rect& r = regions.at(name).rect;
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(surface->pixels) + (r.y + y) * surface->pitch);
        return row[r.x + x];
    };
    EXPECT_EQ(pixel("Dot", 8, 8), 0xFFFF0000u) << "red inside the circle";
    // The top byte is the alpha, so shifting by 24 leaves 0 for a clear pixel whatever its colour.
    EXPECT_EQ(pixel("Dot", 1, 1) >> 24, 0u) << "clear outside it";
    EXPECT_EQ(pixel("Dot_White", 8, 8), 0xFFFFFFFFu) << "the copy is white";
    EXPECT_EQ(pixel("Dot_White", 1, 1) >> 24, 0u);
    // The missing original still leaves a region, so looking the name up works and finds it clear.
    EXPECT_EQ(pixel("Ghost_White", 8, 8) >> 24, 0u) << "nothing to copy";
    EXPECT_GT(regions.at("Dot").rect.x + regions.at("Dot").rect.y,
              regions.at("HealthBar").rect.x + regions.at("HealthBar").rect.y)
        << "packed after the plain shapes";
    SDL_FreeSurface(surface);
}

namespace {

// Walks up the parents. An object counts as being under itself, and null is under nothing.
bool isUnder(const SceneObject* object, const SceneObject& ancestor) {
    for (; object != nullptr; object = object->parent()) {
        if (object == &ancestor) {
            return true;
        }
    }
    return false;
}

// How many pixels a figure changes in the frame, as it stands among everything else and
// with every other solid but the sea made clear.
struct Seen {
    int among = 0;
    int alone = 0;
};

// Measures the figure by drawing with and without it, first as the scene stands and then with the
// other shapes made clear. The figure must be active on entry and is active again on return, and
// the cleared shapes get their alpha back. No tick runs in between, so nothing moves.
Seen pixelsOfFigure(Engine& engine, Offscreen& offscreen, SceneObject& figure) {
    auto shown = [&] {
        offscreen.draw(engine);
        const Picture with(offscreen);
        figure.setActive(false);
        offscreen.draw(engine);
        const Picture without(offscreen);
        figure.setActive(true);
        return differingPixels(with, without);
    };
    Seen seen;
    seen.among = shown();
    std::vector<std::pair<Shape*, float>> cleared;
    for (Behaviour* b : engine.activeBehaviours()) {
        // The sea is left as it is, so parts of the figure under water count in neither number.
        // Shapes belonging to the figure itself must stay visible too.
        if (auto* shape = dynamic_cast<Shape*>(b); shape != nullptr &&
                                                   shape->kind != Shape::Kind::Water &&
                                                   !isUnder(&shape->sceneObject(), figure)) {
            cleared.emplace_back(shape, shape->colour.a);
            // Clears the colour instead of switching the object off, which would also take away a
            // figure hanging beneath it.
            shape->colour.a = 0.0f;
        }
    }
    seen.alone = shown();
    for (auto& [shape, alpha] : cleared) {
        shape->colour.a = alpha;
    }
    return seen;
}

}  // namespace

// On every raft, the skipper shows at every spot the crew stands at (nothing tall, the sail
// above all, stands in front of it), and so do the panicking crew and a part's flames.
TEST(RenderCrew, TheCrewAndTheFlamesShowOnEveryRaft) {
    raft::app::GameApp app(raft::device::SaveStore::openInMemory(),
                           *raft::device::Culture::named("en-US"), 3);
    raft::test::runUntilMainScene(app);
    Offscreen offscreen{designResolution, raft::scenes::spriteArt()};
    for (int level = 0; level < 15; ++level) {
        SCOPED_TRACE(testing::Message() << "raft level " << level);
        // Two frames give the game time to put up the raft for the new level before anything is
        // looked up on it.
        raft::test::runScriptText(app, "set boatLevel " + std::to_string(level) + "\nframes 2\n");
        Engine& engine = app.engine();
        // The world alone: no panel, counter or prompt over it.
        for (Behaviour* b : engine.activeBehaviours()) {
            if (auto* canvas = dynamic_cast<Canvas*>(b);
                canvas != nullptr && canvas->mode == Canvas::Mode::Screen) {
                canvas->sceneObject().setActive(false);
            }
        }
        // Looked up anew for each level, because the crew hangs under the raft and the raft
        // changes.
        SceneObject* skipper = engine.findWithTag(raft::game::tags::human);
        ASSERT_NE(skipper, nullptr);
        // Two steps up: from the skipper to the crew's group, and from there to the raft.
        SceneObject& raftObject = *skipper->parent()->parent();
        SceneObject* spots = raftObject.findChild("WayPoints");
        ASSERT_NE(spots, nullptr);
        // Kept so the skipper can go back after being moved from spot to spot; otherwise the
        // checks further down would see it at the last spot.
        const glm::vec3 wasAt = skipper->transform().position();
        const glm::quat wasTurned = skipper->transform().rotation();
        for (const auto& spot : spots->children()) {
            if (spot->tag() != "WayPoint") {
                continue;
            }
            SCOPED_TRACE(spot->name());
            skipper->transform().setPosition(spot->transform().position());
            skipper->transform().setRotation(spot->transform().rotation());
            const Seen seen = pixelsOfFigure(engine, offscreen, *skipper);
            // The share below says little about a figure that is hardly in view, so it has to
            // cover more than 100 pixels when nothing is in front of it.
            ASSERT_GT(seen.alone, 100);
            // More than six tenths must remain visible: of 200 pixels alone, more than 120 among
            // the rest.
            EXPECT_GT(seen.among, seen.alone * 6 / 10) << seen.among << " of " << seen.alone;
        }
        skipper->transform().setPosition(wasAt);
        skipper->transform().setRotation(wasTurned);
        // A raft without this group skips the step. The ordinary crew is hidden meanwhile so that
        // it does not stand in front of the panicking one, and is shown again afterwards.
        if (SceneObject* panic = raftObject.findChild("CrewPanic")) {
            skipper->parent()->setActive(false);
            panic->setActive(true);
            for (const auto& figure : panic->children()) {
                SCOPED_TRACE(figure->name());
                const Seen seen = pixelsOfFigure(engine, offscreen, *figure);
                EXPECT_GT(seen.among, seen.alone * 6 / 10) << seen.among << " of " << seen.alone;
            }
            panic->setActive(false);
            skipper->parent()->setActive(true);
        }
        for (SceneObject* display : engine.findAllWithTag(raft::game::tags::damageDisplay)) {
            // The search by tag covers the whole scene, so displays that are not on this raft are
            // passed over.
            if (!isUnder(display, raftObject)) {
                continue;
            }
            SCOPED_TRACE(display->parent()->name());
            SceneObject* fire = display->findChild("Damage Fire");
            ASSERT_NE(fire, nullptr);
            // Switched on by hand because pixelsOfFigure needs an active figure, and switched off
            // again so that one part's flames do not cover the next one's.
            fire->setActive(true);
            const Seen seen = pixelsOfFigure(engine, offscreen, *fire);
            fire->setActive(false);
            EXPECT_GT(seen.among, seen.alone * 6 / 10) << seen.among << " of " << seen.alone;
        }
    }
}
