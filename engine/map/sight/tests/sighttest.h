// Shared by the sight tests: the content generator's sight data (written once
// per run into a host folder that stays for the run, as the tree build reads
// its collision files), and a judge that tests every solid of every placement
// in double precision, knowing nothing of the tree or the stored inverse.
#pragma once

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/log.h"
#include "engine/map/sight/sight.h"
#include "tools/hostrun/hostfolder.h"
#include "testpaths.h"

namespace sighttest {

const float MAP_RECT[4] = {0, 0, 6144, 6144};

struct Solid {
    unsigned flags;
    std::vector<double> planes;  // nx, ny, nz, d
};

struct Placement {
    unsigned index;
    uint32_t id;
    double toWorld[3][4];
    double toModel[3][4];
    std::vector<Solid> solids;
};

struct Input {
    std::wstring name;
    SightPlacementInput placement;
};

struct Generated {
    HostFolder folder{"qm-sight-tests"};
    bool ok = false;
    std::vector<uint8_t> bloat, strip;
    std::vector<Input> inputs;
    std::vector<Placement> placements;

    std::vector<SightPlacementInput> Inputs() const {
        std::vector<SightPlacementInput> out;
        for (const Input& input : inputs) {
            out.push_back(input.placement);
            out.back().modelFileName = input.name.c_str();
        }
        return out;
    }
};

inline void Invert(const double m[3][4], double out[3][4]) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    for (unsigned r = 0; r < 3; ++r) {
        for (unsigned c = 0; c < 3; ++c) {
            // The cofactor of (c, r) over the determinant.
            const unsigned r0 = (c + 1) % 3, r1 = (c + 2) % 3, c0 = (r + 1) % 3, c1 = (r + 2) % 3;
            out[r][c] = (m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]) / det;
        }
        out[r][3] = -(out[r][0] * m[0][3] + out[r][1] * m[1][3] + out[r][2] * m[2][3]);
    }
}

inline Generated& Generate() {
    static Generated* s_generated = [] {
        W9xInstall();  // collision files open on the executive's workers
        Generated* g = new Generated;
        const std::string script = "python3 '" + std::string(QM_SOURCE_DIR) + "/tools/contentgen/sightgen' --out '" +
                                   g->folder.Unix("") + "' >'" + g->folder.Unix("gen.log") + "' 2>&1";
        if (!g->folder.Run(script, 120000))
            return g;
        g->bloat = g->folder.Read("bloat.bin");
        g->strip = g->folder.Read("strip.bin");
        std::ifstream placed(g->folder.Win("placements.txt"));
        std::string name;
        Input input;
        SightPlacementInput& p = input.placement;
        while (placed >> name >> p.position[0] >> p.position[1] >> p.position[2] >> p.forward[0] >> p.forward[1] >>
               p.forward[2] >> p.up[0] >> p.up[1] >> p.up[2] >> p.scale >> p.sightId) {
            const std::string path = g->folder.Win(name + ".col");
            input.name.assign(path.begin(), path.end());
            g->inputs.push_back(input);
        }
        std::ifstream solids(g->folder.Win("solids.txt"));
        std::string line;
        while (std::getline(solids, line)) {
            std::istringstream fields(line);
            std::string word;
            fields >> word;
            if (word == "placement") {
                Placement placement;
                fields >> placement.index >> placement.id;
                for (auto& row : placement.toWorld) {
                    for (double& v : row)
                        fields >> v;
                }
                Invert(placement.toWorld, placement.toModel);
                g->placements.push_back(placement);
            } else if (word == "solid" && !g->placements.empty()) {
                Solid solid;
                unsigned count;
                fields >> solid.flags >> count;
                solid.planes.resize(4 * count);
                for (double& v : solid.planes)
                    fields >> v;
                g->placements.back().solids.push_back(solid);
            }
        }
        g->ok = !g->bloat.empty() && !g->inputs.empty() && !g->placements.empty();
        return g;
    }();
    return *s_generated;
}

// Where along s..e the line first meets the convex solid grown by grow
// (Cyrus-Beck clipping); -1 when it does not, and for a start inside unless
// insideHits.
inline double HitSolid(const Solid& solid, const double s[3], const double e[3], double grow, bool insideHits) {
    double enter = 0, leave = 1;
    bool inside = true;
    for (size_t i = 0; i < solid.planes.size(); i += 4) {
        const double* n = &solid.planes[i];
        const double ds = n[0] * s[0] + n[1] * s[1] + n[2] * s[2] + n[3] - grow;
        const double de = n[0] * e[0] + n[1] * e[1] + n[2] * e[2] + n[3] - grow;
        if (ds > 0)
            inside = false;
        if (ds > 0 && de > 0)
            return -1;
        if (ds > de)
            enter = std::fmax(enter, ds / (ds - de));
        else if (ds < de)
            leave = std::fmin(leave, ds / (ds - de));
    }
    if (inside)
        return insideHits ? 0 : -1;
    return enter <= leave ? enter : -1;
}

// The nearest block over every solid; 1 when none. options by sight id.
inline double Judge(const Generated& g, const float start[3], const float end[3], unsigned mask, double radius,
                    const std::map<uint32_t, unsigned>& options, double grow) {
    if (!mask)
        mask = SIGHT_KIND_B;
    double best = 1;
    for (const Placement& placement : g.placements) {
        const auto found = options.find(placement.id);
        const unsigned option = found == options.end() ? 0 : found->second;
        double s[3], e[3];
        for (unsigned r = 0; r < 3; ++r) {
            const double* row = placement.toModel[r];
            s[r] = row[0] * start[0] + row[1] * start[1] + row[2] * start[2] + row[3];
            e[r] = row[0] * end[0] + row[1] * end[1] + row[2] * end[2] + row[3];
        }
        for (const Solid& solid : placement.solids) {
            if (!(solid.flags & mask & 0xC) || ((solid.flags & 1) && option != 1) || ((solid.flags & 2) && option != 2))
                continue;
            const double f = HitSolid(solid, s, e, radius + grow, radius > 0);
            if (f >= 0 && f < best)
                best = f;
        }
    }
    return best;
}

// The judge's answer with the solids as they are, grown and shrunk by a hair:
// float rounding may move the query's within that. A line whose answer the
// hair changes from blocked to free is too close to call.
struct Answer {
    bool unsure, blocked;
    double low, high;  // the fraction's bounds when blocked
};

inline Answer JudgeWithin(const Generated& g, const float start[3], const float end[3], unsigned mask, double radius,
                          const std::map<uint32_t, unsigned>& options) {
    const double HAIR = 0.02, SLACK = 1e-4;
    const double exact = Judge(g, start, end, mask, radius, options, 0);
    const double grown = Judge(g, start, end, mask, radius, options, HAIR);
    const double shrunk = Judge(g, start, end, mask, radius, options, -HAIR);
    Answer answer;
    answer.blocked = exact < 1;
    answer.unsure = (grown < 1) != answer.blocked || (shrunk < 1) != answer.blocked;
    answer.low = std::fmin(exact, std::fmin(grown, shrunk)) - SLACK;
    answer.high = std::fmax(exact, std::fmax(grown, shrunk)) + SLACK;
    return answer;
}

}  // namespace sighttest
