// Shared by the path system's tests and benchmark: path chunks written by the
// content generator's path writer (Python, its own rules), the walkable area
// it describes as text, and judges of routes made from that text alone: point
// and segment tests and the shortest route by a visibility graph.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <queue>
#include <sstream>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/map/path/path.h"
#include "engine/map/services/msprogress.h"
#include "tools/hostrun/hostfolder.h"
#include "testpaths.h"

namespace pathtest {

struct Trap {
    unsigned plane;
    double ulx, urx, llx, lrx, uy, ly;
};

struct Link {
    unsigned planeA, planeB, flags;
    double x, yLow, yHigh;
};

struct Generated {
    std::vector<uint8_t> bloat;
    std::vector<Trap> traps;
    std::vector<Link> links;
};

inline const Generated& Generate(const std::string& layout) {
    static std::map<std::string, Generated> s_generated;
    auto found = s_generated.find(layout);
    if (found != s_generated.end())
        return found->second;
    Generated& g = s_generated[layout];
    HostFolder host(("path-gen-" + layout).c_str());
    const std::string script = "python3 '" + std::string(QM_SOURCE_DIR) + "/tools/contentgen/pathgen' --out '" +
                               host.Unix("out") + "' --layout " + layout + " >'" + host.Unix("gen.log") + "' 2>&1\n";
    if (host.Run(script, 120000)) {
        g.bloat = host.Read("out\\bloat.bin");
        const std::vector<uint8_t> text = host.Read("out\\traps.txt");
        std::istringstream lines(std::string(text.begin(), text.end()));
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            if (line.rfind("link", 0) == 0) {
                std::string word;
                Link l;
                fields >> word >> l.planeA >> l.planeB >> l.flags >> l.x >> l.yLow >> l.yHigh;
                g.links.push_back(l);
            } else {
                Trap t;
                fields >> t.plane >> t.ulx >> t.urx >> t.llx >> t.lrx >> t.uy >> t.ly;
                g.traps.push_back(t);
            }
        }
        DeleteFileA(host.Win("out\\bloat.bin").c_str());
        DeleteFileA(host.Win("out\\traps.txt").c_str());
        RemoveDirectoryA(host.Win("out").c_str());
    }
    return g;
}

// The lines the log took since the last call, as narrow text.
inline std::vector<std::string> LogLines(LogQueue* log) {
    std::vector<std::string> lines;
    int severity;
    while (const wchar_t* line = LogQueueGet(log, &severity))
        lines.push_back(std::string(line, line + wcslen(line)));
    return lines;
}

inline bool Logged(const std::vector<std::string>& lines, const char* start) {
    for (const std::string& line : lines) {
        if (line.rfind(start, 0) == 0)
            return true;
    }
    return false;
}

struct Progress {
    Progress() { MsProgressInit(&progress, nullptr, nullptr); }
    MsProgress progress;
};

inline Path* Import(const std::vector<uint8_t>& bloat) {
    static const uint8_t guid[16] = {1, 2, 3, 4};
    Progress progress;
    return PathImport(guid, (unsigned)bloat.size(), bloat.data(), &progress.progress);
}

// Inside or on the boundary of a trapezoid of the plane, within tolerance.
inline bool Walkable(const Generated& g, unsigned plane, double x, double y, double tolerance = 0.05) {
    for (const Trap& t : g.traps) {
        if (t.plane != plane || y < t.ly - tolerance || y > t.uy + tolerance)
            continue;
        const double f = t.uy == t.ly ? 0 : std::fmin(1, std::fmax(0, (y - t.ly) / (t.uy - t.ly)));
        const double left = t.llx + f * (t.ulx - t.llx), right = t.lrx + f * (t.urx - t.lrx);
        if (x >= left - tolerance && x <= right + tolerance)
            return true;
    }
    return false;
}

// Every point of the segment, at steps of at most one unit, is walkable on one
// of the two planes.
inline bool SegmentWalkable(const Generated& g, unsigned planeA, unsigned planeB, double ax, double ay, double bx,
                            double by) {
    const double length = std::hypot(bx - ax, by - ay);
    const unsigned steps = (unsigned)std::ceil(length) + 1;
    for (unsigned i = 0; i <= steps; ++i) {
        const double f = (double)i / steps;
        const double x = ax + f * (bx - ax), y = ay + f * (by - ay);
        if (!Walkable(g, planeA, x, y) && !Walkable(g, planeB, x, y))
            return false;
    }
    return true;
}

// The shortest route on one plane: Dijkstra over the visibility graph of the
// trapezoids' corners, the start and the goal.
inline double ShortestRoute(const Generated& g, unsigned plane, double sx, double sy, double gx, double gy) {
    std::vector<std::pair<double, double>> points = {{sx, sy}, {gx, gy}};
    for (const Trap& t : g.traps) {
        if (t.plane == plane) {
            points.push_back({t.ulx, t.uy});
            points.push_back({t.urx, t.uy});
            points.push_back({t.llx, t.ly});
            points.push_back({t.lrx, t.ly});
        }
    }
    const size_t n = points.size();
    std::vector<double> best(n, INFINITY);
    std::vector<bool> done(n, false);
    best[0] = 0;
    for (;;) {
        size_t u = n;
        for (size_t i = 0; i < n; ++i) {
            if (!done[i] && best[i] < INFINITY && (u == n || best[i] < best[u]))
                u = i;
        }
        if (u == n || u == 1)
            break;
        done[u] = true;
        for (size_t v = 0; v < n; ++v) {
            if (done[v])
                continue;
            const double d = std::hypot(points[v].first - points[u].first, points[v].second - points[u].second);
            if (best[u] + d < best[v] &&
                SegmentWalkable(g, plane, plane, points[u].first, points[u].second, points[v].first, points[v].second))
                best[v] = best[u] + d;
        }
    }
    return best[1];
}

// Whether the open segments a-b and c-d cross at a point inside both.
inline bool Crosses(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
    auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
        return (qx - px) * (ry - py) - (qy - py) * (rx - px);
    };
    const double d1 = side(cx, cy, dx, dy, ax, ay), d2 = side(cx, cy, dx, dy, bx, by);
    const double d3 = side(ax, ay, bx, by, cx, cy), d4 = side(ax, ay, bx, by, dx, dy);
    const double slack = 1e-3 * std::hypot(bx - ax, by - ay) * std::hypot(dx - cx, dy - cy);
    return ((d1 > slack && d2 < -slack) || (d1 < -slack && d2 > slack)) &&
           ((d3 > slack && d4 < -slack) || (d3 < -slack && d4 > slack));
}

inline double RouteLength(const MapPoint& start, const PathWaypoint* route, unsigned count) {
    double length = 0, x = start.x, y = start.y;
    for (unsigned i = 0; i < count; ++i) {
        length += std::hypot(route[i].x - x, route[i].y - y);
        x = route[i].x;
        y = route[i].y;
    }
    return length;
}

}  // namespace pathtest
