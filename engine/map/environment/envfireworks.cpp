// Fireworks: a night show of camera-facing particles in four buffers,
// spawned by flashes and by rockets that burst into a ring or a sphere; one
// particle at a time lights the scene. Random choices come from the
// context's generator and the program's shared integer source, both seeded,
// so a show can be replayed.
#include <cmath>

#include "base/rtl/list.h"
#include "base/rtl/random.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grxform.h"
#include "engine/map/environment/envfireworksint.h"
#include "engine/map/environment/envint.h"
#include "engine/sound/sndmain.h"

namespace {

// FireworksUpdate drives the show: Spawn counts down a timer for each kind and links new events,
// the particles move, the events add particles to the rows, and DrawRow rewrites the buffers from
// the rows. Events and particles have separate lives: an event is deleted once its Update returns
// false, while its particles stay until their own lifetimes run out. The light belongs to the
// particle whose light flag is set, and lightInUse must agree with that flag. EnvFireworksStart
// and EnvFireworksStop wrap a show, replacing some global environment values and putting them
// back. Up is negative z throughout.
const unsigned ROWS = ENV_FIREWORKS_ROWS;
const unsigned ROW_FLASH = 0, ROW_SPHERE = 1, ROW_TRAIL = 2;
const float PI = 3.14159265f;
const float FLASH_LIFETIME = 0.6f, FLASH_START_SIZE = 250, FLASH_END_SIZE = 5000;
const float FLIGHT_TIME = 1.0f;
const float TRAIL_INTERVAL = FLIGHT_TIME / 40;
const float BURST_LIFETIME = 2.0f;
const unsigned RING_PARTICLES = 60, SPHERE_PARTICLES = 100;
const float SPHERE_SPEED = 2000;
const float LIGHT_FACTOR = 2.0f;
const float BURST_RADIUS = 14036;
const unsigned MAX_LIVE_EVENTS = 20;  // fewer, counting the new one
const uint32_t WHITE = 0xFFFFFFFF, BLACK = 0;
const unsigned RENDER_PASS = 4;
const uint32_t MATERIAL_FLAGS = 448, LAYER_WORD = 0x1E2;

struct Kind {
    float a, b;  // the interval's bounds
};
// In the order of EKind and of the timers. Spawn picks an interval between the bounds, then waits
// a random part of it: for a flash, two draws of 0.5 give 5 - 4 * 0.5 = 3, then 1.5 seconds.
const Kind KINDS[3] = {{5.0f, 1.0f}, {3.0f, 0.25f}, {3.0f, 0.5f}};
enum EKind { KIND_FLASH, KIND_RING, KIND_SPHERE };
const unsigned KINDS_COUNT = ENV_FIREWORKS_KINDS;

const uint32_t BURST_COLORS[2][6] = {
    {0xFF10F7FF, 0xFF0096E9, 0xFF00D3FF, 0xFFEE4500, 0xFFC82900, 0xFFF79E00},
    {0xFF21875A, 0xFF07FFE6, 0xFF4CC83F, 0xFF298906, 0xFF2CB983, 0xFFA36990},
};

}  // namespace

CEnvEvent::CEnvEvent(EnvFireworks* fireworks) : m_fireworks(fireworks) {
    // Counted from construction, so Spawn's limit sees the new event before it is linked.
    ++fireworks->liveEvents;
}

CEnvEvent::~CEnvEvent() {
    // Writes to the fireworks, which must therefore outlive their events.
    --m_fireworks->liveEvents;
}

namespace {

// Each component n x 2 / 32767 - 1, or straight up for a vector too short to turn.
void RandomDirection(float out[3]) {
    for (unsigned i = 0; i < 3; ++i)
        out[i] = (float)RandomShared() * 2 / RANDOM_SHARED_MAX - 1;
    // The limit is on the squared length, so it means a length of 0.1. Longer vectors are returned
    // unnormalised, and the callers bring them to unit length.
    if (MathMagnitudeSq(out) < 0.01f) {
        out[0] = out[1] = 0;
        out[2] = -1;
    }
}

// On the half of a cylinder about the vertical axis through x = y = 0 where
// y is negative, between the altitudes of the radius times sin(pi / 16) and sin(2 pi / 5).
void RandomBurstPoint(float out[3]) {
    // Separate statements fix the order in which the two draws use the generator. The altitudes
    // run from about 2738 to 13349.
    const float t = RandomGetFloatRange(-PI, 0);
    const float e = RandomGetFloatRange(PI / 16, 2 * PI / 5);
    out[0] = BURST_RADIUS * std::cos(t);
    out[1] = BURST_RADIUS * std::sin(t);
    out[2] = -BURST_RADIUS * std::sin(e);
}

void AddParticle(EnvFireworks* fw, unsigned row, EnvParticle particle, bool wantsLight) {
    particle.light = 0;
    // First come, first served: a particle that finds the light taken goes without it for its
    // whole life, even if the light is freed meanwhile.
    if (wantsLight && !fw->lightInUse) {
        fw->lightInUse = 1;
        particle.light = 1;
    }
    fw->rows[row].Add(particle);
}

EnvParticle At(const float position[3], float lifetime, float startSize, float endSize, uint32_t color, float fadeIn,
               float hold) {
    // Zeroes age, velocity and acceleration, so a particle hangs still unless the caller gives it
    // a velocity.
    EnvParticle p = {};
    for (unsigned i = 0; i < 3; ++i)
        p.position[i] = position[i];
    p.lifetime = lifetime;
    p.startSize = startSize;
    p.endSize = endSize;
    p.color = color;
    // The fade-in and the hold are fractions of the lifetime: 0.1 of 2 seconds is 0.2 seconds.
    // Their sum must stay below 1, because Envelope divides by the rest.
    p.fadeIn = fadeIn;
    p.hold = hold;
    return p;
}

// Lasts a single update, whatever the elapsed time: it leaves one particle behind and is over.
class CFlash : public CEnvEvent {
public:
    using CEnvEvent::CEnvEvent;
    bool Update(float) override {
        float point[3];
        RandomBurstPoint(point);
        AddParticle(m_fireworks, ROW_FLASH, At(point, FLASH_LIFETIME, FLASH_START_SIZE, FLASH_END_SIZE, WHITE, 0.1f, 0),
                    true);
        return false;
    }
};

// Climbs straight up to a burst point chosen at construction. The rocket has no particle of its
// own; only its trail shows the flight.
class CRocket : public CEnvEvent {
public:
    CRocket(EnvFireworks* fireworks, EKind kind) : CEnvEvent(fireworks), m_kind(kind) {
        RandomBurstPoint(m_end);
        m_start[0] = m_end[0];
        m_start[1] = m_end[1];
        m_start[2] = 0;
    }

    bool Update(float elapsed) override {
        m_age += elapsed;
        float position[3];
        // The clamp keeps a long last step from carrying the trail past the burst point.
        MathVec3Lerp(position, m_start, m_end, MathMin(m_age / FLIGHT_TIME, 1));
        m_trail += elapsed;
        // At most one trail particle an update, since the remainder is dropped. With steps of 1/60
        // second the sum passes 0.025 on every second update.
        if (m_trail > TRAIL_INTERVAL) {
            m_trail = 0;
            AddParticle(m_fireworks, ROW_TRAIL, At(position, 2.0f, 100, 2000, 0x30FFFFFF, 0.1f, 0.4f), false);
        }
        if (m_age < FLIGHT_TIME)
            return true;
        m_kind == KIND_RING ? BurstRing() : BurstSphere();
        return false;
    }

private:
    uint32_t BurstColor() const { return BURST_COLORS[m_fireworks->mode][RandomShared() % 6]; }

    // count particles of the burst's colour from the end point, each along
    // its direction at the speed; the last stays where it bursts, unseen, and
    // asks for the light.
    template <class FDirection>
    void Burst(unsigned row, unsigned count, float endSize, float speed, FDirection direction) {
        // Drawn once, before the directions, so the whole burst shares one colour.
        const uint32_t color = BurstColor();
        for (unsigned i = 0; i < count; ++i) {
            const bool last = i + 1 == count;
            // Size 0 shrinks the last square to a point, yet DrawRow still takes the light's
            // direction and strength from this particle.
            EnvParticle p = At(m_end, BURST_LIFETIME, last ? 0 : 100, last ? 0 : endSize, color, 0.1f, 0.3f);
            if (!last) {
                float d[3];
                direction(d);
                for (unsigned c = 0; c < 3; ++c)
                    p.velocity[c] = d[c] * speed;
            }
            AddParticle(m_fireworks, row, p, last);
        }
    }

    // A flash, then a ring across a random axis.
    void BurstRing() {
        // One draw sets both the ring's speed and the flash's size, so faster rings get bigger
        // flashes: 0.5 gives 1850 and 5750.
        const float s = RandomGetFloat();
        const float speed = 1200 + 1300 * s;
        float axis[3];
        RandomDirection(axis);
        MathVec3Normalize(axis);
        const float fadeIn = RandomGetFloatRange(0.05f, 0.15f), hold = RandomGetFloatRange(0, 0.6f);
        // Does not ask for the light, which leaves it to the ring's last particle.
        AddParticle(m_fireworks, ROW_FLASH,
                    At(m_end, FLASH_LIFETIME, FLASH_START_SIZE, 4000 + 3500 * s, WHITE, fadeIn, hold), false);
        Burst(ROW_FLASH, RING_PARTICLES, 500, speed, [&axis](float d[3]) {
            RandomDirection(d);
            MathVec3Normalize(d);
            // A direction within about 18 degrees of the axis leaves only a short remainder across
            // it, so it is drawn once more.
            if (MathVec3Dot(d, axis) >= 0.95f) {
                RandomDirection(d);
                MathVec3Normalize(d);
            }
            // Removing the part along the unit axis leaves a vector in the ring's plane: with axis
            // (0, 0, 1), (0.6, 0, 0.8) becomes (0.6, 0, 0), then (1, 0, 0). Unit length gives all
            // moving particles one speed, hence a circle.
            const float along = MathVec3Dot(d, axis);
            for (unsigned c = 0; c < 3; ++c)
                d[c] -= along * axis[c];
            MathVec3Normalize(d);
        });
    }

    void BurstSphere() {
        Burst(ROW_SPHERE, SPHERE_PARTICLES, 1000, SPHERE_SPEED, [](float d[3]) {
            RandomDirection(d);
            MathVec3NormalizeFast(d, d);
        });
    }

    EKind m_kind;
    float m_start[3];
    float m_end[3];
    float m_age = 0;
    float m_trail = 0;
};

CEnvEvent* CreateEvent(EnvFireworks* fw, unsigned kind) {
    if (kind == KIND_FLASH)
        return new CFlash(fw);
    return new CRocket(fw, (EKind)kind);
}

void Spawn(EnvFireworks* fw, float elapsed) {
    for (unsigned k = 0; k < KINDS_COUNT; ++k) {
        // The timers start at zero, so the first update launches one event of each kind.
        fw->timers[k] -= elapsed;
        if (fw->timers[k] > 0)
            continue;
        const float interval = KINDS[k].a + (KINDS[k].b - KINDS[k].a) * RandomGetFloat();
        // Restarted before the limit is tested, so a dropped event is not retried on the next
        // update.
        fw->timers[k] = RandomGetFloat() * interval;
        CEnvEvent* event = CreateEvent(fw, k);
        if (fw->liveEvents < MAX_LIVE_EVENTS)
            fw->events.Link(event);
        else
            delete event;
    }
}

void MoveEnvParticles(EnvFireworks* fw, float elapsed) {
    for (TArray<EnvParticle>& row : fw->rows) {
        // Walks backwards so that removing an entry cannot make the loop skip one it has yet to
        // visit.
        for (unsigned i = row.Count(); i-- > 0;) {
            EnvParticle& p = row[i];
            p.age += elapsed;
            if (p.age > p.lifetime) {
                // The light must be darkened and released before its holder goes; otherwise it
                // would stay lit and no later particle could claim it.
                if (p.light) {
                    GrLightSetColor(fw->light, &BLACK, 0);
                    fw->lightInUse = 0;
                }
                row.RemoveUnordered(i);
                continue;
            }
            for (unsigned c = 0; c < 3; ++c) {
                // The position comes first because it needs the velocity from the start of the
                // step.
                p.position[c] += elapsed * (p.velocity[c] + 0.5f * elapsed * p.acceleration[c]);
                p.velocity[c] += elapsed * p.acceleration[c];
            }
        }
    }
}

// Rises to 1 over the fade-in, stays there for the hold, then falls to 0 at the end of life. With
// 0.1 and 0.3, life 0.05 gives 0.5, 0.2 gives 1 and 0.7 gives 1 - 0.3 / 0.6 = 0.5.
float Envelope(const EnvParticle& p, float life) {
    if (p.fadeIn != 0 && life < p.fadeIn)
        return life / p.fadeIn;
    const float full = p.fadeIn + p.hold;
    return life < full ? 1 : 1 - (life - full) / (1 - full);
}

// Refills the row's buffer with its particles' squares, facing the camera.
void DrawRow(EnvFireworks* fw, unsigned row, const float right[3], const float up[3]) {
    const TArray<EnvParticle>& particles = fw->rows[row];
    const unsigned count = particles.Count();
    EnvVertex* vertices = (EnvVertex*)GrDynasetLockVertices(fw->buffers[row], 4 * count);
    uint16_t* indices = GrDynasetLockIndices(fw->buffers[row], 6 * count);
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (unsigned i = 0; i < count; ++i) {
        const EnvParticle& p = particles[i];
        const float life = MathMin(MathMax(p.age / p.lifetime, 0), 1);
        const float size = p.startSize + life * (p.endSize - p.startSize);
        const float e = Envelope(p, life);
        // Multiplies before dividing, as these are integers: a trail's 48 at envelope 0.5 gives 48
        // * 127 / 255 = 23.
        const uint32_t alpha = (p.color >> 24) * (uint32_t)MathFloorToInt(255 * e) / 255;
        const uint32_t color = (p.color & 0xFFFFFF) | alpha << 24;
        const float corner[4][2] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}};  // up and right factors
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (unsigned v = 0; v < 4; ++v) {
            float at[3];
            for (unsigned c = 0; c < 3; ++c)
                at[c] = p.position[c] + size * (corner[v][0] * up[c] + corner[v][1] * right[c]);
            vertices[4 * i + v] = {at[0], at[1], at[2], color, uv[v][0], uv[v][1]};
            for (unsigned c = 0; c < 3; ++c) {
                // The very first corner starts the box; otherwise the origin would always be
                // inside it.
                lo[c] = i || v ? MathMin(lo[c], at[c]) : at[c];
                hi[c] = i || v ? MathMax(hi[c], at[c]) : at[c];
            }
        }
        // Indices have 16 bits, which covers 16384 squares in a row.
        const uint16_t n = (uint16_t)(4 * i);
        const uint16_t quad[6] = {
            n, (uint16_t)(n + 1), (uint16_t)(n + 3), (uint16_t)(n + 3), (uint16_t)(n + 1), (uint16_t)(n + 2)};
        for (unsigned k = 0; k < 6; ++k)
            indices[6 * i + k] = quad[k];
        if (p.light) {
            // Shines from the particle towards the world origin. Particles that carry the light do
            // not move, so the direction holds.
            float direction[3] = {-p.position[0], -p.position[1], -p.position[2]};
            MathVec3NormalizeFast(direction, direction);
            GrLightSetDirection(fw->light, {direction[0], direction[1], direction[2]}, false);
            const uint32_t rgb = p.color & 0xFFFFFF;
            GrLightSetColor(fw->light, &rgb, LIGHT_FACTOR * e);
        }
    }
    GrDynasetUnlockVertices(fw->buffers[row], {lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]});
    GrDynasetUnlockIndices(fw->buffers[row]);
}

HGrMaterial RowMaterial(unsigned row, const wchar_t* name) {
    // Without a texture name the squares show their plain vertex colour.
    HGrTexture texture = name && name[0] ? GrTextureCreateFromFile(name, 0) : GrTextureCreateSolid(WHITE);
    const int op = row == ROW_TRAIL ? GR_TEXOP_BLEND_ALPHA : GR_TEXOP_ADD_ALPHA;
    const unsigned sort = op == GR_TEXOP_ADD_ALPHA ? 10 : 9;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &LAYER_WORD, nullptr, nullptr, MATERIAL_FLAGS, sort);
    EnvClose(&texture);
    return material;
}

}  // namespace

EnvFireworks* FireworksCreate(const wchar_t* const textures[4], const wchar_t sound[], unsigned mode) {
    // The parentheses matter: they zero the timers, counters and handles, which nothing below sets
    // in full.
    EnvFireworks* fw = new EnvFireworks();
    // Any nonzero mode becomes 1, keeping the index into BURST_COLORS in range.
    fw->mode = mode ? 1 : 0;
    HGrGeometry geometry[ROWS];
    HGrMaterial materials[ROWS];
    for (unsigned r = 0; r < ROWS; ++r) {
        fw->buffers[r] = GrDynasetCreate(ENV_VERTEX_FVF, 0);
        geometry[r] = GrGeometry(fw->buffers[r]);
        materials[r] = RowMaterial(r, textures[r]);
    }
    fw->light = GrLightCreateGlobal(GR_LIGHT_DIRECTIONAL, &BLACK, 0);
    GrLightSetDirection(fw->light, {0, 0, 1}, false);
    fw->model = GrModelCreate(ROWS, geometry, materials, nullptr, nullptr);
    GrModelSetRenderPass(fw->model, RENDER_PASS);
    // Gives the model an identity transform, so particle positions are world coordinates; the pop
    // restores the caller's matrix.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetWorldTransform(fw->model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    for (HGrMaterial& material : materials)
        EnvClose(&material);
    if (sound && sound[0])
        fw->sound = SndPlay(sound, 1);
    return fw;
}

void FireworksDestroy(EnvFireworks* fw) {
    // Events go first, since their destructors still write to fw. The loop ends because a deleted
    // event leaves the list.
    while (CEnvEvent* event = fw->events.Head())
        delete event;
    EnvClose(&fw->model);
    for (HGrDynaset& buffer : fw->buffers)
        EnvClose(&buffer);
    EnvClose(&fw->light);
    EnvClose(&fw->sound);
    delete fw;
}

void FireworksUpdate(EnvFireworks* fw, float elapsed, const float[3], const float view[3]) {
    Spawn(fw, elapsed);
    // Runs before the events, so a particle added in this update is first drawn at age 0.
    MoveEnvParticles(fw, elapsed);
    CEnvEvent* next;
    for (CEnvEvent* event = fw->events.Head(); event; event = next) {
        // Fetched before Update, because the event may be deleted below.
        next = fw->events.Next(event);
        if (!event->Update(elapsed))
            delete event;
    }
    // Horizontal and across the view: looking along (0, 1, 0) gives right (1, 0, 0) and up (0, 0,
    // -1).
    float right[3] = {view[1], -view[0], 0};
    MathVec3NormalizeFast(right, right);
    float up[3];
    MathVec3Cross(up, view, right);
    // Halved because corners lie on both sides of the centre, which makes a particle's size the
    // full side of its square.
    for (unsigned c = 0; c < 3; ++c) {
        right[c] *= 0.5f;
        up[c] *= 0.5f;
    }
    // Empty rows are rewritten too, so that the squares of expired particles disappear.
    for (unsigned r = 0; r < ROWS; ++r)
        DrawRow(fw, r, right, up);
}

void FireworksRender(EnvFireworks* fw, TArray<HGrModel>* list) {
    list->Add(fw->model);
}

void EnvFireworksStart(Environment* env, const wchar_t texture0[], const wchar_t texture1[], const wchar_t texture2[],
                       const wchar_t texture3[], const wchar_t skyTexture[], const wchar_t sound[], unsigned mode) {
    ASSERT(env);
    // A second start is ignored; going on would overwrite the saved values with the night's.
    if (env->fireworks)
        return;
    const wchar_t* const textures[4] = {texture0, texture1, texture2, texture3};
    env->fireworks = FireworksCreate(textures, sound, mode);
    // Completes a running fade first, so that the saved values are its end values and it no longer
    // changes the global record.
    EnvFadeEnd(env, &env->global, true);
    env->saved = env->global.values;
    // The copy duplicated the name pointers, so each set needs references of its own.
    EnvRecordAddRef(&env->saved);
    EnvValues& night = env->global.values;
    night.light.ambientColor = 0x697476;
    night.light.ambientIntensity = 0.2f;
    night.light.sunColor = 0x767FFF;
    night.light.sunIntensity = 0.896094f;
    night.post.bloom = 0.6f;
    night.fog.color = 0;
    night.sky.hazeHeight = 1.0f;
    night.sky.sunSize = 0;
    for (unsigned j = 1; j < ENV_SKY_TEXTURES; ++j) {
        // Gives up only the global record's reference; the saved values keep theirs for the
        // return. Layer 0 stays as it was.
        EnvNameRelease(night.sky.layer[j]);
        night.sky.layer[j] = nullptr;
    }
    env->sky.select.Invalidate();
    // Before the sky's first update there is no cache yet; its preload
    // caches every ramp, and a ramp is all this name could show as.
    if (skyTexture && skyTexture[0] && env->sky.initialised)
        SkyCacheTexture(&env->sky, skyTexture);
}

void EnvFireworksStop(Environment* env) {
    ASSERT(env);
    if (env->fireworks) {
        FireworksDestroy(env->fireworks);
        env->fireworks = nullptr;
        // Drops the night's references before the saved values overwrite the pointers.
        EnvRecordRelease(&env->global.values);
        env->global.values = env->saved;
        // The references moved to the global record with the copy, so the names are cleared here
        // to keep them from being released twice.
        env->saved = EnvValues{};
    }
    // Forces the sky's next NeedsRebuild to report true, since the layer names may have changed
    // under unchanged indices.
    env->sky.select.Invalidate();
}
