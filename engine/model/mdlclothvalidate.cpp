// The check of a cloth's simulation mesh: every edge must be reached from a
// locked vertex by a walk along edges, or the free part would fall away.
#include <algorithm>

#include "base/rtl/log.h"
#include "engine/model/mdldecompint.h"

int ClothValidate(unsigned vertexCount, unsigned indexCount, const uint16_t* index, unsigned lockCount) {
    if (!indexCount || !index || indexCount % 3 || !lockCount)
        return 0;
    // Unique edges in the order the triangles give them, and each vertex's edges.
    TArray<uint32_t> edges, sides;  // each side unordered, and as the triangle runs
    TArray<uint32_t> sorted;
    for (unsigned i = 0; i < indexCount; ++i) {
        const unsigned a = index[i], b = index[i % 3 == 2 ? i - 2 : i + 1];
        if (a >= vertexCount || b >= vertexCount)
            return 0;
        edges.Add(a < b ? a << 16 | b : b << 16 | a);
        sides.Add(a << 16 | b);
    }
    sorted = edges;
    std::sort(sorted.begin(), sorted.end());
    unsigned unique = 0;
    for (unsigned i = 0; i < sorted.Count(); ++i) {
        if (!i || sorted[i] != sorted[i - 1])
            sorted[unique++] = sorted[i];
    }
    sorted.SetCount(unique);
    TArray<uint32_t> order;  // unique edges in first-use order
    TArray<uint8_t> seen;
    seen.SetCountExact(unique);
    seen.ClearRange(0, unique);
    for (unsigned i = 0; i < edges.Count(); ++i) {
        const unsigned k = (unsigned)(std::lower_bound(sorted.begin(), sorted.end(), edges[i]) - sorted.begin());
        if (!seen[k]) {
            seen[k] = 1;
            order.Add(sides[i]);
        }
    }
    // Each vertex's edges, by index into order.
    TArray<uint32_t> first, next;
    first.SetCountExact(vertexCount);
    for (uint32_t& f : first)
        f = UINT32_MAX;
    next.SetCountExact(2 * order.Count());
    for (unsigned e = 0; e < order.Count(); ++e) {
        const unsigned ends[2] = {order[e] >> 16, order[e] & 0xFFFF};
        for (unsigned k = 0; k < 2; ++k) {
            next[2 * e + k] = first[ends[k]];
            first[ends[k]] = 2 * e + k;
        }
    }
    TArray<uint8_t> used;
    used.SetCountExact(vertexCount);
    used.ClearRange(0, vertexCount);
    for (unsigned i = 0; i < indexCount; ++i)
        used[index[i]] = 1;
    for (unsigned v = 0; v < lockCount && v < vertexCount; ++v) {
        if (!used[v])
            return 0;
    }
    // Depth first from every locked vertex, marking the edges walked.
    TArray<uint8_t> marked, visited;
    marked.SetCountExact(order.Count());
    marked.ClearRange(0, order.Count());
    visited.SetCountExact(vertexCount);
    visited.ClearRange(0, vertexCount);
    TArray<uint32_t> stack;
    for (unsigned v = 0; v < lockCount && v < vertexCount; ++v) {
        stack.Add(v);
        while (stack.Count()) {
            const unsigned at = stack[stack.Count() - 1];
            stack.SetCount(stack.Count() - 1);
            if (visited[at])
                continue;
            visited[at] = 1;
            for (uint32_t slot = first[at]; slot != UINT32_MAX; slot = next[slot]) {
                const unsigned e = slot / 2;
                if (marked[e])
                    continue;
                marked[e] = 1;
                const unsigned other = slot % 2 ? order[e] >> 16 : order[e] & 0xFFFF;
                stack.Add(other);
            }
        }
    }
    for (unsigned e = 0; e < order.Count(); ++e) {
        if (!marked[e]) {
            LogPrintf(LOG_ERROR, L"Cloth edge (%u, %u) is not connected to a locked vertex.", order[e] >> 16,
                      order[e] & 0xFFFF);
            return 0;
        }
    }
    return 1;
}
