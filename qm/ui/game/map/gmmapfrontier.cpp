// The factions' frontier: the influence field sampled on a raster and the
// balance line traced by marching squares.
#include "qm/ui/game/map/gmmapfrontier.h"

#include <cmath>

#include "base/os/win32/core/ederror.h"

namespace {

// Squares of more than this many samples are no raster a world map needs.
const double RASTER_LIMIT = 1 << 22;

// A value of exactly 0 counts to the other side where a source reaches the sample, and has no side
// where none does.
int Side(const GmMapFieldSample& s) {
    return s.value > 0 ? 1 : s.value < 0 || s.reached ? -1 : 0;
}

// The product is -1 only for opposite sides. A sample without a side gives 0, so no line is drawn
// against it.
bool Crosses(const GmMapFieldSample& a, const GmMapFieldSample& b) {
    return Side(a) * Side(b) < 0;
}

GmMapIntercept Between(const GmMapFieldSample& a, const GmMapFieldSample& b, float ax, float ay, float bx, float by) {
    // The zero point of a straight line between the samples. Values 0.25 and -0.75 give t = 0.25,
    // a quarter of the way from a to b. Call this only where Crosses holds: one value is then
    // above 0 and the other is not, so the divisor cannot be 0.
    const float t = -a.value / (b.value - a.value);
    return {ax + (bx - ax) * t,
            ay + (by - ay) * t,
            {a.gradient[0] + (b.gradient[0] - a.gradient[0]) * t, a.gradient[1] + (b.gradient[1] - a.gradient[1]) * t},
            a.other + (b.other - a.other) * t};
}

}  // namespace

GmMapFalloff GmMapFalloffMake(float scaleDistance, float start, float end, float bias) {
    ASSERT_TEXT(start < end, "falloffStartDistance < falloffEndDistance");
    GmMapFalloff f = {};
    f.k = 1 / scaleDistance, f.start = start, f.end = end, f.bias = bias;
    f.fStart = 1 / (start * f.k + 1);
    f.endSquared = end * end;
    // The linear part is endM - d * m, which meets the curve at start and reaches 0 at end. For
    // scaleDistance 100, start 100 and end 300, fStart is 0.5, m 0.0025 and endM 0.75, so the
    // influence at 200 is 0.25.
    f.m = f.fStart / (end - start);
    f.endM = end * f.m;
    return f;
}

float GmMapInfluence(const GmMapFalloff& f, float d) {
    // Comparing squares also treats a distance of exactly end as out of reach, the same test
    // GmMapSampleField uses to skip a source.
    if (d * d >= f.endSquared)
        return 0;
    return d < f.start ? 1 / (1 + f.k * d) : f.endM - d * f.m;
}

// Sums the influence of the faction's sources and that of all other factions pooled, then squeezes
// each sum into 0..1 as 1 - 1 / (1 + sum) before comparing. Sums of 1 and 3 give 0.5 - 0.75 =
// -0.25, less the bias.
GmMapFieldSample GmMapSampleField(const GmMapFalloff& f, const std::vector<GmMapFrontierSource>& sources,
                                  uint32_t faction, float x, float y) {
    float sum[2] = {}, v[2][2] = {};
    bool reached = false;
    for (const GmMapFrontierSource& s : sources) {
        const float dx = s.x - x, dy = s.y - y, dd = dx * dx + dy * dy;
        if (dd >= f.endSquared)
            continue;
        const float d = std::sqrt(dd), w = GmMapInfluence(f, d);
        reached = true;
        const unsigned side = s.faction == faction ? 0 : 1;
        sum[side] += w;
        // The gradient is left out at the source itself, where it has no direction.
        if (d > 0) {
            // The slope of the influence at d, divided by d because dx and dy still carry the
            // distance as their length. The first form belongs to the curve, the second to the
            // linear part.
            const float g = d < f.start ? f.k * w * w / d : f.m / d;
            v[side][0] -= dx * g, v[side][1] -= dy * g;
        }
    }
    const float own = 1 + sum[0], other = 1 + sum[1];
    return {(1 - 1 / own) - (1 - 1 / other) - f.bias,
            {v[0][0] / own - v[1][0] / other, v[0][1] / own - v[1][1] / other},
            sum[1],
            reached};
}

// Works in three passes: find the crossing on each raster edge, link the crossings that share a
// square, then follow the links into chains. A crossing is stored once and shared by the squares
// on both sides of its edge, which is what joins the line from square to square.
std::vector<GmMapChain> GmMapTraceContours(const std::vector<GmMapFieldSample>& samples, unsigned nx, unsigned ny,
                                           float x0, float y0, float size) {
    ASSERT(samples.size() == (size_t)nx * ny);
    std::vector<GmMapIntercept> points;
    // The crossing on each edge (-1 none): along rows between (i, j) and
    // (i + 1, j), and along columns between (i, j) and (i, j + 1).
    std::vector<int> across((size_t)nx * ny, -1), up((size_t)nx * ny, -1);
    auto at = [&](unsigned i, unsigned j) -> const GmMapFieldSample& { return samples[(size_t)j * nx + i]; };
    auto px = [&](unsigned i) { return x0 + (float)(i + 1) * size; };
    auto py = [&](unsigned j) { return y0 + (float)(j + 1) * size; };
    for (unsigned j = 0; j < ny; ++j)
        for (unsigned i = 0; i < nx; ++i) {
            if (i + 1 < nx && Crosses(at(i, j), at(i + 1, j))) {
                across[(size_t)j * nx + i] = (int)points.size();
                points.push_back(Between(at(i, j), at(i + 1, j), px(i), py(j), px(i + 1), py(j)));
            }
            if (j + 1 < ny && Crosses(at(i, j), at(i, j + 1))) {
                up[(size_t)j * nx + i] = (int)points.size();
                points.push_back(Between(at(i, j), at(i, j + 1), px(i), py(j), px(i), py(j + 1)));
            }
        }
    // Two slots a crossing, -1 when empty. Two are enough, as an edge borders at most two squares
    // and each square links a crossing at most once.
    std::vector<int> links(2 * points.size(), -1);
    auto link = [&](int a, int b) {
        // The comparison picks the slot: 0 while the first is empty, 1 once it is filled. The
        // second slot is thus never filled before the first, and the search for chain ends below
        // depends on that.
        links[2 * a + (links[2 * a] >= 0)] = b;
        links[2 * b + (links[2 * b] >= 0)] = a;
    };
    for (unsigned j = 0; j + 1 < ny; ++j)
        for (unsigned i = 0; i + 1 < nx; ++i) {
            const int bottom = across[(size_t)j * nx + i], top = across[(size_t)(j + 1) * nx + i];
            const int left = up[(size_t)j * nx + i], right = up[(size_t)j * nx + i + 1];
            // A saddle, and a square a zero corner leaves three crossings in,
            // join bottom with left and top with right.
            if (bottom >= 0 && left >= 0) {
                link(bottom, left);
                if (top >= 0 && right >= 0)
                    link(top, right);
                continue;
            }
            int pair[2], n = 0;
            for (int e : {bottom, left, right, top})
                if (e >= 0 && n < 2)
                    pair[n++] = e;
            // A single crossing, as a corner without a side can leave, gets no link here, so its
            // chain ends at that edge.
            if (n == 2)
                link(pair[0], pair[1]);
        }
    std::vector<GmMapChain> chains;
    std::vector<bool> taken(points.size(), false);
    auto walk = [&](int first, bool closed) {
        GmMapChain chain = {{}, closed};
        for (int p = first; p >= 0;) {
            taken[p] = true;
            chain.points.push_back(points[p]);
            const int a = links[2 * p], b = links[2 * p + 1];
            // Moves to a neighbour not yet taken, and stops when there is none. In a loop the
            // first point is therefore not repeated at the end; the closed flag stands for that
            // last link.
            p = a >= 0 && !taken[a] ? a : b >= 0 && !taken[b] ? b : -1;
        }
        chains.push_back(std::move(chain));
    };
    // Open chains from their ends first; what is left are loops.
    for (size_t p = 0; p < points.size(); ++p)
        if (!taken[p] && links[2 * p + 1] < 0)
            walk((int)p, false);
    for (size_t p = 0; p < points.size(); ++p)
        if (!taken[p])
            walk((int)p, true);
    return chains;
}

// Both limits are handled before the division, so equal limits make a hard step rather than a
// division by zero. With limits 1 and 3, a value of 2 gives floor(127.5) = 127.
unsigned GmMapRibbonAlpha(float other, float fadeStart, float fadeEnd) {
    if (other <= fadeStart)
        return 0;
    if (other >= fadeEnd)
        return 255;
    return (unsigned)std::floor(255 * (other - fadeStart) / (fadeEnd - fadeStart));
}

// With start at 0 the curved part is never used: until SetFalloff changes it, the influence falls
// in a straight line from 1 at the source to 0 at 1000.
CMapFrontier::CMapFrontier() : m_falloff(GmMapFalloffMake(1, 0, 1000, 0)) {}

void CMapFrontier::MarkDirty() {
    // Only factions already asked for have a record. The others need no mark, as a new record
    // begins dirty.
    for (auto& [faction, record] : m_frontiers)
        record.dirty = true;
}

void CMapFrontier::SetSource(uint32_t location, uint32_t faction, float x, float y) {
    const auto it = m_sources.find(location);
    // The comparison is with the stored position, so small moves that are ignored still add up and
    // take effect once they pass the limit.
    if (it != m_sources.end() && it->second.faction == faction && std::fabs(it->second.x - x) <= 0.001f &&
        std::fabs(it->second.y - y) <= 0.001f)
        return;
    m_sources[location] = {faction, x, y};
    MarkDirty();
}

void CMapFrontier::RemoveSource(uint32_t location) {
    if (m_sources.erase(location))
        MarkDirty();
}

void CMapFrontier::SetFalloff(float scaleDistance, float start, float end, float bias) {
    const GmMapFalloff f = GmMapFalloffMake(scaleDistance, start, end, bias);
    if (std::fabs(f.k - m_falloff.k) <= 0.01f && std::fabs(start - m_falloff.start) <= 0.01f &&
        std::fabs(end - m_falloff.end) <= 0.01f && std::fabs(bias - m_falloff.bias) <= 0.0001f)
        return;
    m_falloff = f;
    MarkDirty();
}

void CMapFrontier::SetRasterSquareSize(float size) {
    // The size must be above 0 because Chains divides by it.
    ASSERT_TEXT(!std::isnan(size) && size > 0, "!isnan(m_rasterSquareSize)");
    if (std::fabs(size - m_rasterSquareSize) <= 0.01f)
        return;
    m_rasterSquareSize = size;
    MarkDirty();
}

bool CMapFrontier::IsDirty(uint32_t faction) const {
    const auto it = m_frontiers.find(faction);
    return it == m_frontiers.end() || it->second.dirty;
}

// Returns a reference into the cached record, so its contents change when the faction is traced
// again after a change. Asking for an unknown faction creates its record.
const std::vector<GmMapChain>& CMapFrontier::Chains(uint32_t faction) {
    Record& record = m_frontiers[faction];
    if (!record.dirty)
        return record.chains;
    // The flag and the old chains are cleared before the early returns, so an empty result is
    // cached too and not worked out again until something changes.
    record.dirty = false;
    record.chains.clear();
    if (m_sources.empty())
        return record.chains;
    std::vector<GmMapFrontierSource> sources;
    float bounds[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const auto& [location, s] : m_sources) {
        sources.push_back(s);
        // Each source widens the bounds by the distance at which its influence ends, so they
        // enclose all that the sources reach. A single source at (0, 0) with end 1000 and squares
        // of 100 gives 20 by 20 samples, from -900 to 1000.
        bounds[0] = std::fmin(bounds[0], s.x - m_falloff.end), bounds[1] = std::fmin(bounds[1], s.y - m_falloff.end);
        bounds[2] = std::fmax(bounds[2], s.x + m_falloff.end), bounds[3] = std::fmax(bounds[3], s.y + m_falloff.end);
    }
    const double columns = std::ceil((bounds[2] - bounds[0]) / m_rasterSquareSize);
    const double rows = std::ceil((bounds[3] - bounds[1]) / m_rasterSquareSize);
    // Written as a negated test so that a count that is not a number is turned away too, before
    // the casts to unsigned.
    if (!(columns * rows <= RASTER_LIMIT))
        return record.chains;
    const unsigned nx = (unsigned)columns, ny = (unsigned)rows;
    std::vector<GmMapFieldSample> samples((size_t)nx * ny);
    for (unsigned j = 0; j < ny; ++j)
        for (unsigned i = 0; i < nx; ++i)
            samples[(size_t)j * nx + i] = GmMapSampleField(m_falloff, sources, faction,
                                                           bounds[0] + (float)(i + 1) * m_rasterSquareSize,
                                                           bounds[1] + (float)(j + 1) * m_rasterSquareSize);
    record.chains = GmMapTraceContours(samples, nx, ny, bounds[0], bounds[1], m_rasterSquareSize);
    return record.chains;
}
