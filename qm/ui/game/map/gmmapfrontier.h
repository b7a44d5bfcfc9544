// The frontier between the two factions' territories on the world map: each
// location spreads an influence that falls off with distance, the factions'
// sums are compared on a square raster, and the line where they balance is
// traced into chains. Positions are in model space (world-map y negated).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

struct GmMapFalloff {
    float k, start, end, bias;  // k = 1 / the distance at which the influence halves
    float endSquared, m, endM, fStart;
};
// start must lie below end (asserted).
GmMapFalloff GmMapFalloffMake(float scaleDistance, float start, float end, float bias);
// 1 / (1 + k d) up to start, then falling linearly to 0 at end.
float GmMapInfluence(const GmMapFalloff& falloff, float d);

struct GmMapFrontierSource {
    uint32_t faction;
    float x, y;
};
struct GmMapFieldSample {
    float value;        // above 0 in the faction's territory, below in the other's
    float gradient[2];  // pointing out of the faction's territory
    float other;        // the other side's summed influence
    bool reached;       // some source reaches the point
};
GmMapFieldSample GmMapSampleField(const GmMapFalloff& falloff, const std::vector<GmMapFrontierSource>& sources,
                                  uint32_t faction, float x, float y);

// A point of the traced line, on a raster edge whose two samples differ in sign.
struct GmMapIntercept {
    float x, y;
    float gradient[2];
    float other;
};
struct GmMapChain {
    std::vector<GmMapIntercept> points;
    bool closed;  // its last point links back to its first
};
// The raster: ny rows of nx samples, row-major, sample (i, j) at
// (x0 + (i + 1) size, y0 + (j + 1) size). A square with four crossings joins
// bottom with left and top with right. Where no source reaches there is no
// side, so the line never runs along the influence's outer edge; a point
// that the two sides balance exactly counts to the other side, so a line
// through samples is still traced.
std::vector<GmMapChain> GmMapTraceContours(const std::vector<GmMapFieldSample>& samples, unsigned nx, unsigned ny,
                                           float x0, float y0, float size);

// The ribbon's alpha at a point: 0 where the other side's influence is at most
// fadeStart, 255 from fadeEnd on, linear between.
unsigned GmMapRibbonAlpha(float other, float fadeStart, float fadeEnd);

// The ribbons' strips along the chains: per intercept P its point Q 32 units
// into the own territory (against the gradient); per segment the pair
// (Q, alpha, (u, 1)) and (P, alpha, (u, 0)), two triangles a segment. A
// segment both of whose ends fade to 0 is left out and begins a new strip,
// as does a running u past +-1000 (brought back by 1000).
struct GmMapRibbonVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
void GmMapRibbonGeometry(const std::vector<GmMapChain>& chains, float textureScale, float fadeStart, float fadeEnd,
                         std::vector<GmMapRibbonVertex>* vertices, std::vector<uint16_t>* indices);

class CMapFrontier {
public:
    CMapFrontier();
    // Nothing changes for the same faction within 0.001 on both axes.
    void SetSource(uint32_t location, uint32_t faction, float x, float y);
    void RemoveSource(uint32_t location);
    // Nothing changes within 0.01 (the bias within 0.0001).
    void SetFalloff(float scaleDistance, float start, float end, float bias);
    void SetRasterSquareSize(float size);
    bool IsDirty(uint32_t faction) const;
    // The faction's frontier lines, tracing them anew when dirty.
    const std::vector<GmMapChain>& Chains(uint32_t faction);
    const GmMapFalloff& Falloff() const { return m_falloff; }

private:
    struct Record {
        bool dirty = true;
        std::vector<GmMapChain> chains;
    };
    std::map<uint32_t, GmMapFrontierSource> m_sources;
    std::map<uint32_t, Record> m_frontiers;
    GmMapFalloff m_falloff;
    float m_rasterSquareSize = 100;

    void MarkDirty();
};
