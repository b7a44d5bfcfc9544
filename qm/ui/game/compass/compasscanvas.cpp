// The canvas: the heroes' flags, the party's pings and strokes. The
// player's clicks and strokes become pings, knots sampled every 25 ms and
// batches sent every 250 ms; the party's arrive as notifications and replay
// at the pace they were drawn.
#include <cmath>
#include <cstring>

#include "base/rtl/log.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grxform.h"
#include "base/rtl/handle.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charclihero.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/compass/compassint.h"
#include "qm/ui/ui.h"

namespace {

const unsigned STROKE_NUMBERS = 8;
const uint32_t STROKE_WHITE = 0xFFFFFFFF, PATH_COLOUR = 0xFFFFFF20;
// Owner values beside the party's own ids. OWN marks the local player's strokes, whose numbers
// come from the pool; PATH serves as both owner and number of the one path stroke.
const int32_t OWN = 0, PATH = -1;
const unsigned PING_MARKER_FILE = 50468, PING_RING_FILE = 49225, STROKE_FILE = 50465, FLAG_FILE = 256682;
const unsigned PING_SOUND = 63533;
const unsigned FLAG_SOUND = 50466;
const unsigned STROKE_LAYER = 4, PING_LAYER = 8, FLAG_LAYER = 8;
const float SIDE_WIDTH = 1.92f;
const unsigned DISC_RINGS = 16;
const float MARKER_SCALE = 19.2f;

void WorldFlag(unsigned flag, const AgentPoint* point) {
    if (point)
        AvFlagSetPosition(flag, *point);
    else
        AvFlagRemove(flag);
}

// The layout must match the vertex format given to GrDynasetCreate: position (12 bytes), diffuse
// colour (4) and one pair of texture coordinates (8), 24 bytes in all.
struct StrokeVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(StrokeVertex) == 24);

// Only the player's own strokes draw numbers from the pool, so only theirs go back. The pool is a
// stack: the number freed last is the next one used.
void FreeNumber(CompassCanvas* canvas, const CompassStroke* stroke) {
    if (stroke->owner == OWN)
        *canvas->freeStrokes.Add() = stroke->number;
}

// Deletes the stroke and closes the gap, keeping the others in order. The next stroke then sits at
// the same index, which is why RenderStrokes doesn't advance after a removal.
void RemoveStroke(CompassCanvas* canvas, unsigned index) {
    CompassStroke* stroke = canvas->strokes[index];
    FreeNumber(canvas, stroke);
    delete stroke;
    for (unsigned i = index; i + 1 < canvas->strokes.Count(); ++i)
        canvas->strokes[i] = canvas->strokes[i + 1];
    canvas->strokes.SetCount(canvas->strokes.Count() - 1);
}

CompassStroke* NewStroke(CompassCanvas* canvas, int32_t owner, int32_t number, uint32_t colour) {
    CompassStroke* stroke = new CompassStroke{owner, number, colour, {}};
    *canvas->strokes.Add() = stroke;
    return stroke;
}

// Each tile adds two integers, x then y, so pendingKnots.Count() is twice the number of knots.
// CompassCanvasEndStroke relies on this when it compares the count with 2.
void QueueTile(CompassCanvas* canvas, CompassVec p) {
    *canvas->pendingKnots.Add() = CompassTile(p.x);
    *canvas->pendingKnots.Add() = CompassTile(p.y);
}

void Invalidate(CompassCanvas* canvas) {
    if (canvas->frame)
        FrameInvalidateContent(canvas->frame);
}

void Send(CompassCanvas* canvas) {
    // Split into messages of the room of one; the sampling rates never fill more.
    const unsigned count = canvas->pendingKnots.Count() / 2;
    // The flat list is read as x, y pairs. Every message carries the current stroke's number, so
    // the queue may hold knots of that stroke alone; CompassCanvasBeginStroke keeps to this by
    // refusing to start while anything is queued.
    const int32_t(*knots)[2] = (const int32_t(*)[2])canvas->pendingKnots.Ptr();
    for (unsigned first = 0; first < count; first += CHAR_DRAW_KNOTS_MAX) {
        const unsigned n = count - first < CHAR_DRAW_KNOTS_MAX ? count - first : CHAR_DRAW_KNOTS_MAX;
        canvas->send((uint32_t)canvas->stroke, n, knots + first);
    }
    canvas->pendingKnots.Clear();
}

// The disc covers the compass and stays where it is; RenderPings moves and scales the texture over
// it, so the ring is cut off at the disc's edge. Returns null without an initialized frame system,
// and the users of ping.ring test for that.
HGrModel PingRing(const CompassRect& r) {
    if (!FrameIsInitialized())
        return nullptr;
    HGrMaterial material = CompassMaterial(PING_RING_FILE, 0x20, GR_TEXOP_ADD_ALPHA, 0x99A, 0);
    const float w = r.x1 - r.x0, h = r.y1 - r.y0;
    HGrModel model = GrBuildDiscModel({w / 2, h / 2, 0}, std::fmin(w, h) * COMPASS_RADIUS, DISC_RINGS, GR_BUILD_TEX_UNIT,
                                      material);
    GrMaterialClose(material);
    if (model) {
        GrModelSetRenderPass(model, COMPASS_RENDER_PASS);
        CompassPlace(model, 0, r.y0, 1);
    }
    return model;
}

void ClosePing(CompassPing& ping) {
    for (HGrModel m : {ping.marker, ping.ring})
        if (m)
            GrModelClose(m);
}

// A ping beyond COMPASS_PINGS_MAX is dropped without a sound. A nonzero agent makes the ping
// follow that agent, while 0 leaves it at p.
void NewPing(CompassCanvas* canvas, CompassVec p, AgentId agent, uint32_t colour) {
    if (canvas->pings.Count() >= COMPASS_PINGS_MAX)
        return;
    const float unit[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
    *canvas->pings.Add() = {0,
                            agent,
                            colour,
                            CompassQuadModel(unit, PING_MARKER_FILE, 0x20, GR_TEXOP_ADD_ALPHA, 0x19A, 0),
                            PingRing(canvas->rect),
                            p,
                            colour,
                            colour >> 24};
    // Heard only while the compass shows; a UI sound of its own, not cut short with its ping.
    if (canvas->frame && FrameIsVisible(canvas->frame))
        UiPlaySound(UiArtPath(PING_SOUND).path, false);
    Invalidate(canvas);
}

void RenderPings(CompassCanvas* canvas, CompassVec centre, CompassVec d, float t) {
    TArray<CompassPing>& pings = canvas->pings;
    for (unsigned i = 0; i < pings.Count();) {
        CompassPing& ping = pings[i];
        ping.age += t;
        // The agent is checked before its position is asked for below. A ping that has ended is
        // closed and the rest shift down, so i stays put to reach the one that took its place.
        if (ping.age > COMPASS_PING_SECONDS || (ping.agent && !AvValidate(ping.agent))) {
            ClosePing(ping);
            for (unsigned j = i; j + 1 < pings.Count(); ++j)
                pings[j] = pings[j + 1];
            pings.SetCount(pings.Count() - 1);
            Invalidate(canvas);
            continue;
        }
        ++i;
        if (ping.agent) {
            Coord3f p;
            AvGetPosition(&p, ping.agent);
            ping.p = {p.x, p.y};
        }
        // Each second starts at full strength and fades by the square of the phase: at age 0.5 the
        // pulse is 0.75, so an alpha of 255 becomes 191. The ring pulses from the start, the
        // marker only after two seconds.
        const float phase = std::fmod(ping.age, 1.0f), pulse = 1 - phase * phase;
        const uint32_t base = ping.colour >> 24;
        ping.ringColour = (ping.colour & 0x00FFFFFF) | (uint32_t)std::floor(base * pulse) << 24;
        ping.markerAlpha = ping.age > 2.0f ? (uint32_t)std::floor(base * pulse) : base;
        if (ping.ring) {
            // The ring swells to full size in the first second and to 0.4 of it in later ones: age
            // 1.5 gives 0.5 * 0.4 = 0.2. The floor of 0.001 keeps the division k / s below finite
            // when the phase is 0.
            float s = phase * (ping.age > 1.0f ? 0.4f : 1.0f);
            s = std::fmax(s, 0.001f);
            // The texture is scaled by the inverse of the ring's size, so doubling k halves the
            // ring. At age 0.5 a ping on a point scales by 2 and one on an agent by 4.
            const float k = ping.agent ? 2.0f : 1.0f;
            const float dx = (ping.p.x - centre.x) / COMPASS_RANGE, dy = (ping.p.y - centre.y) / COMPASS_RANGE;
            GrTransformIdentity(GR_TRANSFORM_TEXTURE);
            GrTransformTranslate(GR_TRANSFORM_TEXTURE, {0.5f, 0.5f, 0});
            GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, k / s);
            GrTransformTranslate(GR_TRANSFORM_TEXTURE, {-0.5f, -0.5f, 0});
            // Shifts the texture by the ping's distance from the centre in units of COMPASS_RANGE,
            // turned by d. A ping at the centre gives a shift of 0 and leaves the ring in the
            // middle of the disc.
            GrTransformTranslate(GR_TRANSFORM_TEXTURE, {0.5f * (dy * d.x - dx * d.y), 0.5f * (dx * d.x + dy * d.y), 0});
            GrModelSetTextureTransform(ping.ring, 0);
            GrModelSetColor(ping.ring, ping.ringColour);
        }
        if (ping.marker) {
            const CompassVec at = CompassToFrame(canvas->rect, centre, d, ping.p, COMPASS_EDGE_RADIUS);
            CompassPlace(ping.marker, at.x, at.y, MARKER_SCALE);
            GrModelSetColor(ping.marker, (ping.colour & 0x00FFFFFF) | ping.markerAlpha << 24);
        }
    }
}

void RenderFlags(CompassCanvas* canvas, CompassVec centre, CompassVec d) {
    // The flag is 32 units at a side of 256 and grows with the compass: a side of 512 gives 64.
    const float scale = CompassSide(canvas->rect) / 256 * 32;
    for (unsigned i = 0; i < COMPASS_FLAGS; ++i) {
        if (!canvas->flags[i])
            continue;
        const CompassVec at = CompassToFrame(canvas->rect, centre, d, canvas->flagPoints[i], COMPASS_RADIUS);
        CompassPlace(canvas->flags[i], at.x, at.y, scale);
    }
}

// Catmull-Rom ribbons through the visible knots, one strip per stroke.
void BuildStrokes(CompassCanvas* canvas, const TArray<CompassVec>& points, const TArray<float>& alphas,
                  const TArray<uint32_t>& colours, const TArray<unsigned>& counts) {
    if (!canvas->strokeGeometry)
        return;
    const unsigned n = points.Count(), strips = counts.Count();
    CompassDynasetShow(canvas->strokeGeometry, canvas->strokeModel, n != 0);
    if (n == 0)
        return;
    // A stroke of c knots has c - 1 segments, each with 3 points added between its knots, and each
    // point becomes 2 vertices. Each segment needs 4 joins of 6 indices. One stroke of 3 knots
    // takes 2 * (3 + 3 * 2) = 18 vertices and 48 indices.
    StrokeVertex* v = (StrokeVertex*)GrDynasetLockVertices(canvas->strokeGeometry, 2 * (n + 3 * (n - strips)));
    uint16_t* index = GrDynasetLockIndices(canvas->strokeGeometry, 24 * (n - strips));
    const CompassRect& r = canvas->rect;
    const CompassVec mid = {(r.x1 - r.x0) / 2, (r.y1 - r.y0) / 2};
    const float limit = COMPASS_EDGE_RADIUS * (r.x1 - r.x0);
    unsigned vertex = 0, first = 0;
    // Appends the two edges of the ribbon at p and, when joined, ties them to the previous pair
    // with two triangles: with 4 vertices written, b is 2 and the triangles are 2, 4, 3 and 3, 4,
    // 5. A stroke's first pair isn't joined, which keeps strokes apart.
    auto pair = [&](CompassVec p, CompassVec side, uint32_t colour, float s, bool joined) {
        if (joined) {
            const uint16_t b = (uint16_t)(vertex - 2);
            const uint16_t tri[6] = {b, (uint16_t)(b + 2), (uint16_t)(b + 1), (uint16_t)(b + 1), (uint16_t)(b + 2),
                                     (uint16_t)(b + 3)};
            memcpy(index, tri, sizeof tri);
            index += 6;
        }
        v[vertex++] = {p.x - side.x, p.y - side.y, 0, colour, 0, s};
        v[vertex++] = {p.x + side.x, p.y + side.y, 0, colour, 0.5f, s};
    };
    for (unsigned k = 0; k < strips; ++k) {
        const unsigned count = counts[k];
        CompassVec last = {0, 0};
        for (unsigned i = 0; i < count; ++i) {
            const CompassVec p1 = points[first + i];
            // Missing neighbours at the ends are replaced by the nearest knot, so the curve still
            // has four control points on the first and last segments.
            const CompassVec p0 = i ? points[first + i - 1] : p1;
            const CompassVec p2 = i + 1 < count ? points[first + i + 1] : p1;
            const CompassVec p3 = i + 2 < count ? points[first + i + 2] : p2;
            // Coefficients of a u^3 + b u^2 + c u + p1. At u = 0 this is p1 and at u = 1 it is p2,
            // so the loop below adds just the three points between and the next knot supplies the
            // end.
            const CompassVec a = {(3 * p1.x + p3.x - p0.x - 3 * p2.x) / 2, (3 * p1.y + p3.y - p0.y - 3 * p2.y) / 2};
            const CompassVec b = {p0.x - 2.5f * p1.x + 2 * p2.x - 0.5f * p3.x, p0.y - 2.5f * p1.y + 2 * p2.y - 0.5f * p3.y};
            const CompassVec c = {(p2.x - p0.x) / 2, (p2.y - p0.y) / 2};
            const float len = std::sqrt(c.x * c.x + c.y * c.y);
            // The side is the tangent c turned by a right angle and set to SIDE_WIDTH: c = (3, 4)
            // gives (-1.536, 1.152). Knots that coincide have no tangent, so the last side is used
            // again, or zero width at the start of a stroke.
            CompassVec side = len > 0 ? CompassVec{-c.y / len * SIDE_WIDTH, c.x / len * SIDE_WIDTH} : last;
            // A sharp turn can swing the side to the opposite edge; flipping it keeps each edge
            // joined to itself, so the ribbon doesn't cross over.
            if (side.x * last.x + side.y * last.y < 0)
                side = {-side.x, -side.y};
            last = side;
            const uint32_t colour = (colours[k] & 0x00FFFFFF) | (uint32_t)std::floor(alphas[first + i] * 255) << 24;
            // The coordinate along the texture is 0 at the first knot, 0.5 at the last and 0.25
            // everywhere between, so the texture's ends appear at the stroke's ends and its middle
            // row fills the rest.
            pair(p1, side, colour, i == 0 ? 0 : i + 1 == count ? 0.5f : 0.25f, i > 0);
            if (i + 1 == count)
                continue;
            for (float u : {0.25f, 0.5f, 0.75f}) {
                CompassVec p = {((a.x * u + b.x) * u + c.x) * u + p1.x, ((a.y * u + b.y) * u + c.y) * u + p1.y};
                const float dx = p.x - mid.x, dy = p.y - mid.y, dist = std::sqrt(dx * dx + dy * dy);
                // The curve can bulge beyond its knots, so a point past the edge is pulled back
                // along its radius: with a limit of 100, a point at distance 125 is scaled by 0.8.
                if (dist > limit)
                    p = {mid.x + dx * limit / dist, mid.y + dy * limit / dist};
                pair(p, side, colour, 0.25f, true);
            }
        }
        first += count;
    }
    GrDynasetUnlockVertices(canvas->strokeGeometry, {0, 0, 0}, {256, 256, 256});
    GrDynasetUnlockIndices(canvas->strokeGeometry);
}

void RenderStrokes(CompassCanvas* canvas, CompassVec centre, CompassVec d, float t, unsigned now) {
    TArray<CompassVec> points;
    TArray<float> alphas;
    TArray<uint32_t> colours;
    TArray<unsigned> counts;
    canvas->visibleKnots = 0;
    for (unsigned k = 0; k < canvas->strokes.Count();) {
        CompassStroke* stroke = canvas->strokes[k];
        TArray<CompassKnot>& knots = stroke->knots;
        // Live knots are packed to the front of the same array. kept never exceeds i, so no knot
        // is overwritten before it is read.
        unsigned kept = 0;
        const unsigned firstPoint = points.Count();
        for (unsigned i = 0; i < knots.Count(); ++i) {
            CompassKnot knot = knots[i];
            knot.age += t;
            if (knot.age > COMPASS_KNOT_SECONDS)
                continue;
            knots[kept++] = knot;
            CompassVec at = CompassToFrame(canvas->rect, centre, d, knot.p, COMPASS_EDGE_RADIUS);
            // The stroke model is placed at rect.y0, so the points must be relative to it or the
            // offset would count twice.
            at.y -= canvas->rect.y0;
            // Another's knot stays hidden until COMPASS_KNOT_MS before it is due, then fades in:
            // half that time ahead gives alpha 0.5. After that, as for own knots, alpha falls with
            // the square of the age, to 0.75 at half the lifetime. Path knots have due 0, so they
            // show at once.
            const float f = stroke->owner != OWN && knot.due > now ? (float)(knot.due - now) / COMPASS_KNOT_MS
                                                                   : (knot.age / COMPASS_KNOT_SECONDS) * (knot.age / COMPASS_KNOT_SECONDS);
            *points.Add() = at;
            *alphas.Add() = std::fmax(0.0f, 1 - f);
        }
        knots.SetCount(kept);
        // A stroke with no knots left is removed, except the one being drawn:
        // CompassCanvasContinueStroke must still find it, and its number must not return to the
        // pool yet.
        if (!kept && !(stroke->owner == OWN && stroke->number == canvas->stroke && canvas->drawing)) {
            RemoveStroke(canvas, k);
            continue;
        }
        ++k;
        // One knot makes no ribbon. Its point is taken back so that the counts still add up to the
        // number of points, which BuildStrokes uses to size its buffers.
        if (kept < 2) {
            points.SetCount(firstPoint);
            alphas.SetCount(firstPoint);
            continue;
        }
        *colours.Add() = stroke->colour;
        *counts.Add() = kept;
        canvas->visibleKnots += kept;
    }
    BuildStrokes(canvas, points, alphas, colours, counts);
}

}  // namespace

CompassCanvas* CompassCanvasCreate(FrameId frame, const CompassRect& rect, unsigned now) {
    CompassCanvas* canvas = new CompassCanvas{};
    canvas->frame = frame;
    canvas->rect = rect;
    for (unsigned i = 0; i < STROKE_NUMBERS; ++i)
        *canvas->freeStrokes.Add() = (int32_t)i;  // 7 comes out first
    // Numbers from 8 up are handed out when the pool is empty. They join the pool once freed.
    canvas->nextStroke = STROKE_NUMBERS;
    canvas->stroke = -1;
    canvas->lastRender = canvas->lastKnotTime = now;
    canvas->sendCountdown = COMPASS_SEND_MS;
    // Both must be set before the flags below, because CompassCanvasShowFlag calls worldFlag.
    canvas->send = CharCliRequestDrawMinimap;
    canvas->worldFlag = WorldFlag;
    if (FrameIsInitialized()) {
        canvas->strokeGeometry = GrDynasetCreate(GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORDS(1), 0);
        canvas->strokeModel = CompassDynasetModel(canvas->strokeGeometry,
                                                  CompassMaterial(STROKE_FILE, 0x10, GR_TEXOP_ADD_ALPHA, 0x1E2, 4));
        CompassPlace(canvas->strokeModel, 0, rect.y0, 1);
    }
    AgentPoint marked;
    CharCliGetMarkedPoint(&marked);
    // A point counts as unset only when both coordinates are infinite, the same test by which
    // CompassCanvasShowFlag removes a flag.
    if (marked.x != INFINITY || marked.y != INFINITY)
        CompassCanvasShowFlag(canvas, 0, marked, false);
    unsigned cursor = 0;
    while (const CharCliHero* hero = CharCliHeroEnum(&cursor))
        if (hero->x != INFINITY || hero->y != INFINITY)
            CompassCanvasShowFlag(canvas, hero->agent, {hero->x, hero->y, hero->plane, 0}, false);
    return canvas;
}

void CompassCanvasDestroy(CompassCanvas* canvas) {
    for (CompassPing& ping : canvas->pings)
        ClosePing(ping);
    for (HGrModel m : canvas->flags)
        if (m)
            GrModelClose(m);
    for (CompassStroke* stroke : canvas->strokes)
        delete stroke;
    if (canvas->strokeModel)
        GrModelClose(canvas->strokeModel);
    if (canvas->strokeGeometry)
        GrDynasetClose(canvas->strokeGeometry);
    delete canvas;
}

void CompassCanvasSetRect(CompassCanvas* canvas, const CompassRect& rect) {
    canvas->rect = rect;
    // BuildStrokes writes points relative to rect.y0, so the model has to move with the rectangle.
    CompassPlace(canvas->strokeModel, 0, rect.y0, 1);
}

void CompassCanvasRender(CompassCanvas* canvas, CompassVec centre, CompassVec d, unsigned now) {
    // The unsigned difference stays right when the millisecond clock wraps. It must be taken
    // before lastRender is updated; pings, strokes and the send countdown all use this one step.
    const unsigned elapsed = now - canvas->lastRender;
    const float t = (float)elapsed / 1000;
    RenderPings(canvas, centre, d, t);
    RenderFlags(canvas, centre, d);
    if (canvas->sendCountdown > elapsed) {
        canvas->sendCountdown -= elapsed;
    } else {
        // The time overdue comes off the next wait, never more than a whole one.
        const unsigned over = elapsed - canvas->sendCountdown;
        // With a period of 250 ms, 30 ms left and 50 ms elapsed, the send is 20 ms late and the
        // next wait is 230 ms, so the average rate holds.
        canvas->sendCountdown = over < COMPASS_SEND_MS ? COMPASS_SEND_MS - over : 0;
        if (canvas->pendingKnots.Count())
            Send(canvas);
    }
    canvas->lastRender = now;
    RenderStrokes(canvas, centre, d, t, now);
}

void CompassCanvasAddModels(CompassCanvas* canvas, FrameId frame) {
    if (canvas->strokeModel)
        FrameAddModels(frame, 1, &canvas->strokeModel, STROKE_LAYER);
    for (CompassPing& ping : canvas->pings)
        for (HGrModel m : {ping.ring, ping.marker})
            if (m)
                FrameAddModels(frame, 1, &m, PING_LAYER);
    for (HGrModel m : canvas->flags)
        if (m)
            FrameAddModels(frame, 1, &m, FLAG_LAYER);
}

// Owner and number together identify a stroke, since different owners may use the same number.
// Returns null when there is none.
CompassStroke* CompassCanvasFindStroke(CompassCanvas* canvas, int32_t owner, int32_t number) {
    for (CompassStroke* stroke : canvas->strokes)
        if (stroke->owner == owner && stroke->number == number)
            return stroke;
    return nullptr;
}

void CompassCanvasBeginStroke(CompassCanvas* canvas, CompassVec world, unsigned now) {
    if (canvas->pendingKnots.Count())  // the last stroke's batch goes first
        return;
    if (canvas->freeStrokes.Count()) {
        canvas->stroke = canvas->freeStrokes[canvas->freeStrokes.Count() - 1];
        canvas->freeStrokes.SetCount(canvas->freeStrokes.Count() - 1);
    } else {
        canvas->stroke = canvas->nextStroke++;
    }
    // Two knots from the start: the first stays at the press, the second follows the cursor until
    // a sample is taken.
    CompassStroke* stroke = NewStroke(canvas, OWN, canvas->stroke, STROKE_WHITE);
    *stroke->knots.Add() = {0, 0, world};
    *stroke->knots.Add() = {0, 0, world};
    canvas->lastKnotTime = now;
    canvas->drawing = true;
}

void CompassCanvasContinueStroke(CompassCanvas* canvas, CompassVec world, unsigned now) {
    CompassStroke* stroke = canvas->drawing ? CompassCanvasFindStroke(canvas, OWN, canvas->stroke) : nullptr;
    if (!stroke)
        return;
    if (now - canvas->lastKnotTime > COMPASS_KNOT_MS) {
        canvas->lastKnotTime = now;
        // The first sample also queues the press point, so the party's stroke starts where this
        // one does. With 25 ms sampling, a move 10 ms after the press just shifts the second knot;
        // one at 30 ms queues two tiles and adds a third knot.
        if (!canvas->pendingKnots.Count() && stroke->knots.Count() == 2)
            QueueTile(canvas, stroke->knots[0].p);
        *stroke->knots.Add() = {0, 0, world};
        QueueTile(canvas, world);
    } else if (stroke->knots.Count()) {
        // Between samples the last knot follows the cursor and its age starts again at 0; nothing
        // is queued for it.
        stroke->knots[stroke->knots.Count() - 1] = {0, 0, world};
    }
}

void CompassCanvasEndStroke(CompassCanvas* canvas, CompassVec world, unsigned now) {
    (void)now;
    CompassStroke* stroke = canvas->drawing ? CompassCanvasFindStroke(canvas, OWN, canvas->stroke) : nullptr;
    canvas->drawing = false;
    if (!stroke)
        return;
    if (stroke->knots.Count())
        stroke->knots[stroke->knots.Count() - 1] = {0, 0, world};
    QueueTile(canvas, world);
    // Fewer than 3 knots and a single queued tile mean no sample was taken between press and
    // release. The tile stays queued for the next Send, and CompassCanvasAddStroke turns such a
    // lone knot into a ping on the other side.
    if (stroke->knots.Count() < 3 && canvas->pendingKnots.Count() == 2) {
        // A click: a ping here, and the one knot tells the party.
        NewPing(canvas, world, 0, COMPASS_PING_RED);
        for (unsigned i = 0; i < canvas->strokes.Count(); ++i)
            if (canvas->strokes[i] == stroke)
                RemoveStroke(canvas, i);
    }
}

void CompassCanvasAddStroke(CompassCanvas* canvas, const CompassStrokeNote& note, unsigned now) {
    if (!note.knotCount || !note.knots)
        return;
    CompassStroke* stroke = CompassCanvasFindStroke(canvas, (int32_t)note.owner, (int32_t)note.stroke);
    // A lone knot is a click only if its stroke is unknown; for a known stroke it is just the next
    // piece.
    if (!stroke && note.knotCount == 1) {
        NewPing(canvas, {note.knots[0][0] * COMPASS_TILE, note.knots[0][1] * COMPASS_TILE}, 0, COMPASS_PING_RED);
        return;
    }
    if (!stroke)
        stroke = NewStroke(canvas, (int32_t)note.owner, (int32_t)note.stroke, STROKE_WHITE);
    // Knots arrive in a batch but fall due one sampling step apart: at 25 ms, ten knots are due
    // from now + 25 to now + 250, about the time until the next batch.
    for (unsigned i = 0; i < note.knotCount; ++i)
        *stroke->knots.Add() = {now + COMPASS_KNOT_MS * (i + 1), 0,
                                {note.knots[i][0] * COMPASS_TILE, note.knots[i][1] * COMPASS_TILE}};
}

void CompassCanvasAddPing(CompassCanvas* canvas, CompassVec world, uint32_t colour) {
    NewPing(canvas, world, 0, colour);
}

// The position (0, 0) is a placeholder: RenderPings reads the agent's own before it uses p. Agent
// 0 is refused because it would mean a ping on a fixed point.
void CompassCanvasPingAgent(CompassCanvas* canvas, AgentId agent) {
    if (agent)
        NewPing(canvas, {0, 0}, agent, COMPASS_PING_RED);
}

void CompassCanvasShowPath(CompassCanvas* canvas, unsigned count, const float (*points)[4]) {
    for (unsigned i = 0; i < canvas->strokes.Count(); ++i)
        if (canvas->strokes[i]->owner == PATH && canvas->strokes[i]->number == PATH)
            RemoveStroke(canvas, i);
    // The new path replaces the old one. With a count of 0 it has no knots, and the next
    // RenderStrokes removes it, so an empty path clears the display.
    CompassStroke* path = NewStroke(canvas, PATH, PATH, PATH_COLOUR);
    for (unsigned i = 0; i < count; ++i)
        *path->knots.Add() = {0, 0, {points[i][0], points[i][1]}};
}

void CompassCanvasShowFlag(CompassCanvas* canvas, AgentId agent, const AgentPoint& point, bool onMarker) {
    unsigned flag = 0;
    // Agent 0 stands for the whole party and keeps flag 0. For a hero, a result of 0 means no flag
    // is theirs; without this check the party's flag would move instead.
    if (agent && !(flag = CompassIntGetHeroFlag(agent))) {
        LogPrintf(LOG_ERROR, "Compass: a flag for agent %u, which is no active hero, is dropped", agent);
        return;
    }
    if (flag >= COMPASS_FLAGS)
        return;
    HGrModel& model = canvas->flags[flag];
    if (point.x == INFINITY && point.y == INFINITY) {
        canvas->worldFlag(flag, nullptr);
        if (model)
            GrModelClose(model);
        model = nullptr;
        canvas->flagShown[flag] = false;
        Invalidate(canvas);
        return;
    }
    // Runs only when the flag first appears. Moving a flag already shown keeps its model and
    // image, whatever onMarker says, and plays no sound.
    if (!model && FrameIsInitialized()) {
        // Flags 4 to 7 share image 1, and the marker versions are in the second row: flag 5 on a
        // marker is 1 + 4 = 5, at column 1, row 1, so the offset is (0.25, 0.5).
        const unsigned image = (flag < 4 ? flag : 1) + (onMarker ? 4 : 0);
        const float unit[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
        model = CompassQuadModel(unit, FLAG_FILE, 0x10, GR_TEXOP_BLEND_ALPHA, 0x812, 0);
        if (model) {
            // Its image of the sheet of 4 x 2.
            GrTransformIdentity(GR_TRANSFORM_TEXTURE);
            GrTransformTranslate(GR_TRANSFORM_TEXTURE, {(float)(image % 4) * 0.25f, (float)(image / 4) * 0.5f, 0});
            GrTransformScale(GR_TRANSFORM_TEXTURE, {0.25f, 0.5f, 1});
            GrModelSetTextureTransform(model, 0);
        }
        UiPlaySound(UiArtPath(FLAG_SOUND).path, false);
    }
    // Kept apart from the model, so a flag counts as shown even when no model could be made.
    canvas->flagShown[flag] = true;
    canvas->flagPoints[flag] = {point.x, point.y};
    canvas->worldFlag(flag, &point);
    Invalidate(canvas);
}

// Gives orders and leaves the canvas alone. COMPASS_FLAG_NONE is no flag's index, so it can stand
// for all of them; flags that aren't set get no order.
void CompassCanvasClearFlag(unsigned flag) {
    const AgentPoint none = {INFINITY, INFINITY, 0, 0};
    for (unsigned f = 0; f < COMPASS_FLAGS; ++f)
        if ((flag == COMPASS_FLAG_NONE || f == flag) && CompassIsFlagSet(f))
            CompassOrderFlag(f, none);
}
