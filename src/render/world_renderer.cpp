#include "render/world_renderer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/camera.hpp"
#include "engine/scene_object.hpp"
#include "engine/shape.hpp"
#include "render/meshes.hpp"

namespace raft::render {

namespace {

// Towards the sun: high, a little left and from the camera's side of the sea, so tops are
// bright, the sides facing the player well lit and right-hand sides in shade.
const glm::vec3 sunDirection = glm::normalize(glm::vec3(-0.30f, 0.75f, -0.60f));
constexpr float ambient = 0.55f;
constexpr float diffuse = 0.50f;

// Triangles reaching past this margin around the screen are clipped to it, so the
// rasteriser never sees coordinates large enough to overflow its integer maths.
constexpr float guardBand = 256.0f;

// The sea is gridded over what the camera sees with 24 to 48 cells along its longer side,
// at most maxSeaCells per side.
constexpr float seaCellsAcross = 24.0f;
constexpr int maxSeaCells = 64;

Uint8 channel(float value) {
    return static_cast<Uint8>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

SDL_Color shaded(const engine::Colour& c, float light, float highlight = 0.0f) {
    return {channel(c.r * light + highlight), channel(c.g * light + highlight),
            channel(c.b * light + highlight), 255};
}

bool mirrors(const glm::mat4& m) {
    return glm::determinant(glm::mat3(m)) < 0.0f;
}

// The sea's waves: a few travelling sines over the water's local x and z, the same on any
// sea (a Water's size gives only its extent in x and z). `phases` holds each wave's time
// term, taken once a frame in double precision so long sessions stay smooth.
struct Waves {
    static constexpr float amplitude = 0.3f;
    static constexpr std::array<float, 3> weights{0.5f, 0.3f, 0.2f};
    static constexpr std::array<float, 3> speeds{1.1f, -0.9f, 1.7f};

    std::array<float, 3> phases{};

    explicit Waves(double time) {
        for (std::size_t i = 0; i < phases.size(); ++i) {
            phases[i] = static_cast<float>(
                std::fmod(static_cast<double>(speeds[i]) * time, 2.0 * std::numbers::pi));
        }
    }
    float height(float x, float z) const {
        constexpr float k1 = 2.0f * std::numbers::pi_v<float> / 7.0f;
        constexpr float k2 = 2.0f * std::numbers::pi_v<float> / 5.0f;
        constexpr float k3 = 2.0f * std::numbers::pi_v<float> / 3.2f;
        return amplitude * (weights[0] * std::sin(k1 * x + phases[0]) +
                            weights[1] * std::sin(k2 * (z + 0.4f * x) + phases[1]) +
                            weights[2] * std::sin(k3 * (x - z) + phases[2]));
    }
};

// Sutherland-Hodgman against the guard band; the result is a convex polygon.
int clipToGuardBand(const std::array<SDL_FPoint, 3>& in, std::array<SDL_FPoint, 9>& out) {
    std::array<SDL_FPoint, 9> a{};
    std::array<SDL_FPoint, 9> b{};
    int n = 3;
    std::copy(in.begin(), in.end(), a.begin());
    const float lo[2] = {-guardBand, -guardBand};
    const float hi[2] = {designSize.x + guardBand, designSize.y + guardBand};
    for (int edge = 0; edge < 4 && n > 0; ++edge) {
        const int axis = edge / 2;
        const bool upper = (edge % 2) == 1;
        const float limit = upper ? hi[axis] : lo[axis];
        auto inside = [&](const SDL_FPoint& p) {
            const float c = axis == 0 ? p.x : p.y;
            return upper ? c <= limit : c >= limit;
        };
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const SDL_FPoint& p = a[static_cast<std::size_t>(i)];
            const SDL_FPoint& q = a[static_cast<std::size_t>((i + 1) % n)];
            const bool pin = inside(p);
            const bool qin = inside(q);
            if (pin) {
                b[static_cast<std::size_t>(m++)] = p;
            }
            if (pin != qin) {
                const float pc = axis == 0 ? p.x : p.y;
                const float qc = axis == 0 ? q.x : q.y;
                const float t = (limit - pc) / (qc - pc);
                b[static_cast<std::size_t>(m++)] = {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
            }
        }
        n = m;
        a = b;
    }
    out = a;
    return n;
}

}  // namespace

CameraView CameraView::of(const engine::Camera& camera) {
    CameraView view;
    const engine::Transform& t = camera.transform();
    view.viewFromWorld =
        glm::mat4_cast(glm::inverse(t.rotation())) * glm::translate(glm::mat4(1.0f), -t.position());
    const float height = 2.0f * camera.orthographicSize;
    view.viewSize = {height * camera.aspect(), height};
    view.nearClip = camera.nearClip;
    view.farClip = camera.farClip;
    return view;
}

void WorldRenderer::draw(SDL_Renderer* renderer, const CameraView& view,
                         const std::vector<const engine::Shape*>& shapes, double time,
                         SDL_Color background) {
    vertices_.clear();
    under_.clear();
    seaKeys_.clear();
    above_.clear();

    const glm::mat3 viewRotation(view.viewFromWorld);
    lightInView_ = glm::normalize(viewRotation * sunDirection);
    // The camera looks along +z in view space; the halfway vector gives the sea its glints.
    halfwayInView_ = glm::normalize(lightInView_ + glm::vec3(0.0f, 0.0f, -1.0f));

    // The first sea decides what counts as under water.
    hasSea_ = false;
    for (const engine::Shape* shape : shapes) {
        if (shape->kind == engine::Shape::Kind::Water) {
            const glm::mat4 viewFromLocal =
                view.viewFromWorld * shape->transform().localToWorldMatrix();
            sea_.point = glm::vec3(viewFromLocal[3]);
            sea_.normal = glm::normalize(glm::transpose(glm::inverse(glm::mat3(viewFromLocal))) *
                                         glm::vec3(0, 1, 0));
            hasSea_ = true;
            break;
        }
    }

    for (const engine::Shape* shape : shapes) {
        if (shape->colour.a <= 0.0f) {
            continue;
        }
        if (shape->kind == engine::Shape::Kind::Water) {
            addWater(*shape, view, time);
        } else {
            addMesh(*shape, view);
        }
    }

    auto farFirst = [](const Key& a, const Key& b) { return a.depth > b.depth; };
    for (std::vector<Key>* layer : {&under_, &seaKeys_, &above_}) {
        std::sort(layer->begin(), layer->end(), farFirst);
    }
    // Opaque: the software rasteriser's fastest path.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    if (drawSeaAtHalfSize(renderer, background)) {
        drawLayers(renderer, {&above_});
    } else {
        drawLayers(renderer, {&under_, &seaKeys_, &above_});
    }
}

WorldRenderer::~WorldRenderer() {
    if (seaTarget_ != nullptr) {
        SDL_DestroyTexture(seaTarget_);
    }
}

void WorldRenderer::drawLayers(SDL_Renderer* renderer,
                               std::initializer_list<const std::vector<Key>*> layers) {
    indices_.clear();
    for (const std::vector<Key>* layer : layers) {
        for (const Key& key : *layer) {
            const int first = static_cast<int>(key.first);
            indices_.insert(indices_.end(), {first, first + 1, first + 2});
        }
    }
    if (!indices_.empty()) {
        SDL_RenderGeometry(renderer, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(indices_.size()));
    }
}

// The software rasteriser walks every triangle's bounding box, twice the triangle's area,
// and the sea covers the screen: at half the size in each direction, stretched, it costs a
// quarter. Its facets are large and soft in colour, so the stretch hardly shows; what
// stands on the sea is drawn sharp over it. A renderer with a GPU draws it at full size.
bool WorldRenderer::drawSeaAtHalfSize(SDL_Renderer* renderer, SDL_Color background) {
    SDL_RendererInfo info{};
    if (seaKeys_.empty() || seaTargetFailed_ || SDL_GetRendererInfo(renderer, &info) != 0 ||
        (info.flags & SDL_RENDERER_SOFTWARE) == 0 || SDL_GetRenderTarget(renderer) != nullptr) {
        return false;
    }
    const int width = static_cast<int>(designSize.x) / 2;
    const int height = static_cast<int>(designSize.y) / 2;
    if (seaTarget_ == nullptr) {
        seaTarget_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                       width, height);
        if (seaTarget_ == nullptr) {
            seaTargetFailed_ = true;
            return false;
        }
        SDL_SetTextureBlendMode(seaTarget_, SDL_BLENDMODE_NONE);
        // Whatever the window asked for: a smooth stretch costs the software renderer
        // several times a plain one.
        SDL_SetTextureScaleMode(seaTarget_, SDL_ScaleModeNearest);
    }
    for (const std::vector<Key>* layer : {&under_, &seaKeys_}) {
        for (const Key& key : *layer) {
            for (std::uint32_t i = key.first; i < key.first + 3; ++i) {
                vertices_[i].position.x *= 0.5f;
                vertices_[i].position.y *= 0.5f;
            }
        }
    }
    if (SDL_SetRenderTarget(renderer, seaTarget_) != 0) {
        seaTargetFailed_ = true;
        return false;
    }
    SDL_SetRenderDrawColor(renderer, background.r, background.g, background.b, 255);
    SDL_RenderClear(renderer);
    drawLayers(renderer, {&under_, &seaKeys_});
    SDL_SetRenderTarget(renderer, nullptr);
    const SDL_Rect whole{0, 0, static_cast<int>(designSize.x), static_cast<int>(designSize.y)};
    SDL_RenderCopy(renderer, seaTarget_, nullptr, &whole);
    return true;
}

std::vector<WorldRenderer::Key>& WorldRenderer::layerFor(const glm::vec3 (&v)[3]) {
    if (!hasSea_) {
        return above_;
    }
    constexpr float margin = 0.02f;
    for (const glm::vec3& p : v) {
        if (glm::dot(p - sea_.point, sea_.normal) > -margin) {
            return above_;
        }
    }
    return under_;
}

void WorldRenderer::addTriangle(const glm::vec3 (&v)[3], SDL_Color colour, std::vector<Key>& layer,
                                const CameraView& view) {
    if (std::max({v[0].z, v[1].z, v[2].z}) < view.nearClip ||
        std::min({v[0].z, v[1].z, v[2].z}) > view.farClip) {
        return;
    }
    const float depth = (v[0].z + v[1].z + v[2].z) * (1.0f / 3.0f);
    std::array<SDL_FPoint, 3> p{};
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (std::size_t i = 0; i < 3; ++i) {
        const glm::vec2 s = view.toPixels(v[i]);
        p[i] = {s.x, s.y};
        minX = std::min(minX, s.x);
        maxX = std::max(maxX, s.x);
        minY = std::min(minY, s.y);
        maxY = std::max(maxY, s.y);
    }
    if (maxX < 0.0f || maxY < 0.0f || minX > designSize.x || minY > designSize.y) {
        return;
    }
    const bool inBand = minX >= -guardBand && minY >= -guardBand &&
                        maxX <= designSize.x + guardBand && maxY <= designSize.y + guardBand;
    auto emit = [&](const SDL_FPoint& a, const SDL_FPoint& b, const SDL_FPoint& c) {
        layer.push_back({depth, static_cast<std::uint32_t>(vertices_.size())});
        vertices_.push_back({a, colour, {0.0f, 0.0f}});
        vertices_.push_back({b, colour, {0.0f, 0.0f}});
        vertices_.push_back({c, colour, {0.0f, 0.0f}});
    };
    if (inBand) {
        emit(p[0], p[1], p[2]);
        return;
    }
    std::array<SDL_FPoint, 9> clipped{};
    const int n = clipToGuardBand(p, clipped);
    for (int i = 1; i + 1 < n; ++i) {
        emit(clipped[0], clipped[static_cast<std::size_t>(i)],
             clipped[static_cast<std::size_t>(i + 1)]);
    }
}

void WorldRenderer::addMesh(const engine::Shape& shape, const CameraView& view) {
    const glm::mat4 viewFromLocal = view.viewFromWorld * shape.transform().localToWorldMatrix() *
                                    glm::scale(glm::mat4(1.0f), shape.size);

    // Skip the whole shape when its bounding sphere is off screen or out of the clip range.
    const glm::vec3 centre(viewFromLocal[3]);
    const float radius = 0.87f * std::max({glm::length(glm::vec3(viewFromLocal[0])),
                                           glm::length(glm::vec3(viewFromLocal[1])),
                                           glm::length(glm::vec3(viewFromLocal[2]))});
    const glm::vec2 half = view.viewSize * 0.5f;
    if (centre.x + radius < -half.x || centre.x - radius > half.x || centre.y + radius < -half.y ||
        centre.y - radius > half.y || centre.z + radius < view.nearClip ||
        centre.z - radius > view.farClip) {
        return;
    }

    const Mesh& mesh = unitMesh(shape.kind);
    grid_.resize(mesh.positions.size());
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        grid_[i] = glm::vec3(viewFromLocal * glm::vec4(mesh.positions[i], 1.0f));
    }
    const float facing = mirrors(viewFromLocal) ? -1.0f : 1.0f;
    for (const auto& t : mesh.triangles) {
        const glm::vec3 v[3] = {grid_[t[0]], grid_[t[1]], grid_[t[2]]};
        const glm::vec3 n = glm::cross(v[1] - v[0], v[2] - v[0]) * facing;
        // Facing away from a camera that looks along +z.
        if (n.z >= 0.0f) {
            continue;
        }
        const glm::vec3 unit = glm::normalize(n);
        const float light = ambient + diffuse * std::max(0.0f, glm::dot(unit, lightInView_));
        addTriangle(v, shaded(shape.colour, light), layerFor(v), view);
    }
}

void WorldRenderer::addWater(const engine::Shape& shape, const CameraView& view, double time) {
    const glm::mat4 viewFromLocal = view.viewFromWorld * shape.transform().localToWorldMatrix();
    const glm::mat4 localFromView = glm::inverse(viewFromLocal);
    const glm::vec2 extent(shape.size.x * 0.5f, shape.size.z * 0.5f);
    const Waves waves(time);

    // What of the water the camera sees: its view's corners cast along the view direction
    // onto the water's plane. Looking along the plane, all of it.
    glm::vec2 lo = -extent;
    glm::vec2 hi = extent;
    const glm::vec3 along(localFromView * glm::vec4(0.0f, 0.0f, 1.0f, 0.0f));
    if (std::abs(along.y) > 1e-3f * glm::length(along)) {
        glm::vec2 seenLo(1e30f);
        glm::vec2 seenHi(-1e30f);
        const glm::vec2 half = view.viewSize * 0.5f;
        for (const glm::vec2 corner :
             {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(-1, 1), glm::vec2(1, 1)}) {
            const glm::vec3 o(localFromView * glm::vec4(corner * half, 0.0f, 1.0f));
            const glm::vec3 hit = o - along * (o.y / along.y);
            seenLo = glm::min(seenLo, glm::vec2(hit.x, hit.z));
            seenHi = glm::max(seenHi, glm::vec2(hit.x, hit.z));
        }
        // Crests and troughs show a little beyond the flat footprint.
        const float slant =
            Waves::amplitude * glm::length(glm::vec2(along.x, along.z)) / std::abs(along.y);
        seenLo -= glm::vec2(slant);
        seenHi += glm::vec2(slant);
        lo = glm::max(lo, seenLo);
        hi = glm::min(hi, seenHi);
    }
    if (hi.x <= lo.x || hi.y <= lo.y) {
        return;
    }

    // Cells of a power-of-two size on a lattice fixed to the water, so the grid does not
    // swim as the camera pans; the size changes only with the zoom.
    const float span = std::max(hi.x - lo.x, hi.y - lo.y);
    float cell = std::exp2(std::floor(std::log2(std::max(span / seaCellsAcross, 1e-3f))));
    int i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    for (;;) {
        i0 = static_cast<int>(std::floor(lo.x / cell));
        i1 = static_cast<int>(std::ceil(hi.x / cell));
        j0 = static_cast<int>(std::floor(lo.y / cell));
        j1 = static_cast<int>(std::ceil(hi.y / cell));
        if (i1 - i0 <= maxSeaCells && j1 - j0 <= maxSeaCells) {
            break;
        }
        cell *= 2.0f;
    }
    const int columns = i1 - i0 + 1;
    const int rows = j1 - j0 + 1;
    grid_.resize(static_cast<std::size_t>(columns * rows));
    for (int j = 0; j < rows; ++j) {
        const float z = std::clamp(static_cast<float>(j0 + j) * cell, -extent.y, extent.y);
        for (int i = 0; i < columns; ++i) {
            const float x = std::clamp(static_cast<float>(i0 + i) * cell, -extent.x, extent.x);
            grid_[static_cast<std::size_t>(j * columns + i)] =
                glm::vec3(viewFromLocal * glm::vec4(x, waves.height(x, z), z, 1.0f));
        }
    }

    const float facing = mirrors(viewFromLocal) ? -1.0f : 1.0f;
    auto node = [&](int i, int j) { return grid_[static_cast<std::size_t>(j * columns + i)]; };
    auto triangle = [&](const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
        const glm::vec3 v[3] = {a, b, c};
        const glm::vec3 n = glm::cross(b - a, c - a) * facing;
        if (n.z >= 0.0f) {
            return;  // edge-on cells at the clamped border, or seen from below
        }
        const glm::vec3 unit = glm::normalize(n);
        const float light = ambient + diffuse * std::max(0.0f, glm::dot(unit, lightInView_));
        const float glint = 0.45f * std::pow(std::max(0.0f, glm::dot(unit, halfwayInView_)), 24.0f);
        addTriangle(v, shaded(shape.colour, light, glint), seaKeys_, view);
    };
    for (int j = 0; j + 1 < rows; ++j) {
        for (int i = 0; i + 1 < columns; ++i) {
            const glm::vec3 a = node(i, j);
            const glm::vec3 b = node(i, j + 1);
            const glm::vec3 c = node(i + 1, j + 1);
            const glm::vec3 d = node(i + 1, j);
            // Alternating diagonals give the faceted, diamond look of low-poly water.
            if (((i0 + i + j0 + j) & 1) == 0) {
                triangle(a, b, c);
                triangle(a, c, d);
            } else {
                triangle(a, b, d);
                triangle(b, c, d);
            }
        }
    }
}

}  // namespace raft::render
