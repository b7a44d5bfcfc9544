// The frontier's ribbon: a strip 32 world-map units wide along each traced
// chain on the faction's own side, its texture running along the line at
// the ribbon's proportions, faded where the other side's influence is weak.
#include <cmath>

#include "qm/ui/game/map/gmmapfrontier.h"

namespace {

const float WIDTH = 32, HALF = 16;
const float U_WRAP = 1000;  // the running coordinate is brought back past this, a new strip begun

struct Edge {
    float q[2], p[2], h[2];
    uint32_t colour;
};

Edge EdgeOf(const GmMapIntercept& i, float fadeStart, float fadeEnd) {
    const float g = std::sqrt(i.gradient[0] * i.gradient[0] + i.gradient[1] * i.gradient[1]);
    const float nx = g > 0 ? i.gradient[0] / g : 0, ny = g > 0 ? i.gradient[1] / g : 0;
    Edge e = {{i.x - WIDTH * nx, i.y - WIDTH * ny}, {i.x, i.y}, {i.x - HALF * nx, i.y - HALF * ny}, 0};
    e.colour = GmMapRibbonAlpha(i.other, fadeStart, fadeEnd) << 24 | 0xFFFFFF;
    return e;
}

float Distance(float ax, float ay, float bx, float by) {
    return std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
}

}  // namespace

void GmMapRibbonGeometry(const std::vector<GmMapChain>& chains, float textureScale, float fadeStart, float fadeEnd,
                         std::vector<GmMapRibbonVertex>* vertices, std::vector<uint16_t>* indices) {
    vertices->clear();
    indices->clear();
    for (const GmMapChain& chain : chains) {
        const size_t n = chain.points.size();
        const size_t segments = chain.closed ? n : (n ? n - 1 : 0);
        float u = 0;
        bool pending = true;
        for (size_t s = 0; s < segments; ++s) {
            const Edge a = EdgeOf(chain.points[s], fadeStart, fadeEnd);
            const Edge b = EdgeOf(chain.points[(s + 1) % n], fadeStart, fadeEnd);
            if (u > U_WRAP || u < -U_WRAP) {
                u += u > 0 ? -U_WRAP : U_WRAP;
                pending = true;
            }
            const float across = Distance((a.q[0] + b.q[0]) / 2, (a.q[1] + b.q[1]) / 2, (a.p[0] + b.p[0]) / 2,
                                          (a.p[1] + b.p[1]) / 2);
            const float along = Distance(a.h[0], a.h[1], b.h[0], b.h[1]);
            const float du = across > 0 ? along / across * textureScale : 0;
            if (!(a.colour >> 24) && !(b.colour >> 24)) {
                pending = true;
                continue;
            }
            // 16-bit indices: a ribbon past them keeps what fits.
            if (vertices->size() + 4 > 0x10000)
                return;
            if (pending) {
                vertices->push_back({a.q[0], a.q[1], 0, a.colour, u, 1});
                vertices->push_back({a.p[0], a.p[1], 0, a.colour, u, 0});
                pending = false;
            }
            vertices->push_back({b.q[0], b.q[1], 0, b.colour, u + du, 1});
            vertices->push_back({b.p[0], b.p[1], 0, b.colour, u + du, 0});
            const uint16_t last = (uint16_t)(vertices->size() - 1);
            for (uint16_t k : {uint16_t(last - 3), uint16_t(last - 2), uint16_t(last - 1), uint16_t(last - 1),
                               uint16_t(last - 2), last})
                indices->push_back(k);
            u += du;
        }
    }
}
