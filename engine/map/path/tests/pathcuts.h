// Shared by the partition tree's tests and benchmark: the cut lists worked
// out without a tree, each segment against every segment kept before it, and
// the segment sets that once made the tree grow without bound.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/map/path/pathbuild.h"

namespace pathtest {

// The cut rules, pair by pair: what every earlier (clipped) segment adds to
// the new one's cut list, then the list sorted, merged and clipped.
class CPairwiseCuts {
public:
    void Insert(const PathSegment& s, PathSegment* clipped, std::vector<PathSplit>* splits) {
        splits->clear();
        *clipped = s;
        std::vector<PathSplit> work = {{0, 1}, {1, 1}};
        std::vector<std::pair<double, double>> covered;
        for (const PathSegment& n : m_kept)
            Meet(s, n, &work, &covered);
        m_pieces.push_back(0);
        if (!m_kept.empty() && WhollyCovered(covered))
            return;
        std::stable_sort(work.begin(), work.end(), [](const PathSplit& a, const PathSplit& b) { return a.t < b.t; });
        for (const PathSplit& entry : work) {
            bool inside = false;
            for (const auto& [t0, t1] : covered)
                inside = inside || (t0 < entry.t && entry.t < t1);
            if (inside)
                continue;
            if (!splits->empty() && splits->back().t == entry.t)
                splits->back().newVertex &= entry.newVertex;
            else
                splits->push_back(entry);
        }
        if (splits->size() < 2) {
            splits->clear();
            return;
        }
        const double t0 = splits->front().t, t1 = splits->back().t;
        clipped->sx = s.sx + t0 * s.vx;
        clipped->sy = s.sy + t0 * s.vy;
        clipped->ex = s.sx + t1 * s.vx;
        clipped->ey = s.sy + t1 * s.vy;
        clipped->vx = clipped->ex - clipped->sx;
        clipped->vy = clipped->ey - clipped->sy;
        m_kept.push_back(*clipped);
        m_pieces.back() = (unsigned)splits->size() - 1;
    }
    // The pieces the trapezoid map takes: one fewer than each list's cuts.
    unsigned Pieces() const {
        unsigned total = 0;
        for (unsigned n : m_pieces)
            total += n;
        return total;
    }

private:
    static void Meet(const PathSegment& s, const PathSegment& n, std::vector<PathSplit>* work,
                     std::vector<std::pair<double, double>>* covered) {
        const double c = s.vx * n.vy - s.vy * n.vx;
        if (c == 0) {
            if ((n.ex - s.sx) * s.vy != s.vx * (n.ey - s.sy))
                return;
            if ((n.sx == s.sx && n.sy == s.sy) || (n.ex == s.sx && n.ey == s.sy))
                (*work)[0].newVertex = 0;
            if ((n.sx == s.ex && n.sy == s.ey) || (n.ex == s.ex && n.ey == s.ey))
                (*work)[1].newVertex = 0;
            const bool alongY = std::fabs(s.vx) <= std::fabs(s.vy);
            const double ta = alongY ? (n.sy - s.sy) / s.vy : (n.sx - s.sx) / s.vx;
            const double tb = alongY ? (n.ey - s.sy) / s.vy : (n.ex - s.sx) / s.vx;
            const double lo = std::min(ta, tb), hi = std::max(ta, tb);
            if (lo > 0 && lo < 1)
                work->push_back({lo, 0});
            if (hi > 0) {
                if (hi < 1)
                    work->push_back({hi, 0});
                if (lo < 1)
                    Cover(covered, lo, hi);
            }
            return;
        }
        const double dx = s.sx - n.sx, dy = s.sy - n.sy;
        const double u = (dy * n.vx - n.vy * dx) / c;
        const double q = (s.vx * dy - s.vy * dx) / c;
        const bool atEnd = q == 0 || q == 1;
        if (u == 0 && atEnd)
            (*work)[0].newVertex = 0;
        if (u == 1 && atEnd)
            (*work)[1].newVertex = 0;
        if (u > 0 && u < 1 && atEnd)
            work->push_back({u, 0});
        else if (u > 0 && u < 1 && q > 0 && q < 1)
            work->push_back({u, 1});
    }
    // The union of the ranges, kept sorted and apart.
    static void Cover(std::vector<std::pair<double, double>>* ranges, double a, double b) {
        ranges->push_back({a, b});
        std::sort(ranges->begin(), ranges->end());
        std::vector<std::pair<double, double>> merged;
        for (const auto& r : *ranges) {
            if (!merged.empty() && r.first <= merged.back().second)
                merged.back().second = std::max(merged.back().second, r.second);
            else
                merged.push_back(r);
        }
        ranges->swap(merged);
    }
    static bool WhollyCovered(const std::vector<std::pair<double, double>>& ranges) {
        for (const auto& [t0, t1] : ranges) {
            if (t1 < 0)
                continue;
            return t1 >= 1 && t0 <= 0;
        }
        return false;
    }

    std::vector<PathSegment> m_kept;
    std::vector<unsigned> m_pieces;
};

inline PathSegment MakeSegment(double ax, double ay, double bx, double by) {
    PathSegment s;
    PathSegmentMake(ax, ay, bx, by, 0, -1, &s);
    return s;
}

// Walls across a strip, each crossing every other once and no three through
// one point: with d = 2 count, wall i runs from (d i, 0) up to
// (d (count - 1 - i) + i * i, 1000).
inline std::vector<PathSegment> CrossingWalls(unsigned count) {
    const double d = 2.0 * count;
    std::vector<PathSegment> walls;
    for (unsigned i = 0; i < count; ++i)
        walls.push_back(MakeSegment(d * i, 0, d * (count - 1 - i) + (double)i * i, 1000));
    return walls;
}

// Walls through the origin, each from one whole-numbered point to its mirror.
inline std::vector<PathSegment> Star(unsigned count) {
    std::vector<PathSegment> walls;
    for (unsigned i = 0; i < count; ++i) {
        const double angle = 3.14159265358979 * i / count;
        walls.push_back(MakeSegment(std::round(1000 * std::cos(angle)), std::round(1000 * std::sin(angle)),
                                    -std::round(1000 * std::cos(angle)), -std::round(1000 * std::sin(angle))));
    }
    return walls;
}

}  // namespace pathtest
