// Cloth: steps per second of a 32 x 32 hanging sheet (4 relaxation passes,
// then the draw), and the relaxation alone against the same passes with an
// exact square root and division per constraint. Prints: what, ours, peer, ratio.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/gr/grcloth.h"

namespace {

// Builds a grid of points joined to their neighbours, makes a cloth of it and times two things.
// The first loop steps the cloth under a moving bone and writes its vertices out, so simulation
// and output are timed together. Then two copies of the resulting positions are relaxed, one by
// the engine and one by ExactRelax, with the same constraint list, which is read straight from the
// still open cloth.
const unsigned SIDE = 32;
const unsigned ITERATIONS = 4;

struct Vertex {
    Coord3f p;
    float u, v;
};

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Neighbours across and down, rest length 1.
void Sheet(std::vector<Vertex>* vertices, std::vector<uint16_t>* indices, std::vector<uint16_t>* pairs) {
    // Row r lies at y = -r and column c at x = c, so neighbours start exactly at the rest length.
    for (unsigned r = 0; r < SIDE; ++r)
        for (unsigned c = 0; c < SIDE; ++c)
            vertices->push_back({{(float)c, -(float)r, 0}, (float)c / SIDE, (float)r / SIDE});
    for (unsigned r = 0; r + 1 < SIDE; ++r)
        for (unsigned c = 0; c + 1 < SIDE; ++c) {
            const uint16_t a = (uint16_t)(r * SIDE + c);
            indices->insert(indices->end(), {a, (uint16_t)(a + SIDE), (uint16_t)(a + 1)});
            indices->insert(indices->end(), {(uint16_t)(a + 1), (uint16_t)(a + SIDE), (uint16_t)(a + SIDE + 1)});
        }
    for (unsigned i = 0; i < SIDE * SIDE; ++i) {
        // The last column has no right neighbour (31 + 1 is not below 32) and the last row none
        // below (992 + 32 = 1024), which leaves 2 * 32 * 31 = 1984 pairs.
        if (i % SIDE + 1 < SIDE)
            pairs->insert(pairs->end(), {(uint16_t)i, (uint16_t)(i + 1)});
        if (i + SIDE < SIDE * SIDE)
            pairs->insert(pairs->end(), {(uint16_t)i, (uint16_t)(i + SIDE)});
    }
}

// Works in place, so a constraint sees the moves made by those before it. Each end takes half the
// error: at length 1.2 and rest 1, s is about 0.083, both ends move 0.1 and the distance becomes
// 1.
void ExactRelax(Coord3f positions[], unsigned count, const ClothConstraint constraints[]) {
    for (unsigned i = 0; i < count; ++i) {
        Coord3f& p0 = positions[constraints[i].index[0]];
        Coord3f& p1 = positions[constraints[i].index[1]];
        const Coord3f d = p1 - p0;
        const float length = std::sqrt(Dot(d, d));
        // Coincident points give no direction and would divide by zero, so they stay put.
        const float s = length > 0 ? (length - constraints[i].restLength) / length * 0.5f : 0;
        p0 = p0 + d * s;
        p1 = p1 - d * s;
    }
}

}  // namespace

void BenchCloth() {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices, pairs;
    Sheet(&vertices, &indices, &pairs);
    const unsigned constraints = (unsigned)pairs.size() / 2;
    const std::vector<float> rest(constraints, 1.0f);
    const uint32_t zero = 0;
    const GrGeosetGroups one = {1, nullptr, 1, &zero};
    HGrCloth handle = GrClothCreate(1, SIDE * SIDE, vertices.data(), (unsigned)indices.size(), indices.data(), SIDE,
                                    nullptr, one, CLOTH_FLAG_NORMALIZE);
    GrClothSetConstraints(handle, 0, constraints, (const uint16_t(*)[2])pairs.data(), rest.data());
    CGrCloth* cloth = IGrClothFromHandle(handle);
    GrMatrix bone;
    GrMatrixIdentity(&bone);
    std::vector<uint8_t> out(cloth->GetVertexCount() * 32);
    std::vector<uint16_t> ib(cloth->GetIndexCount());

    const unsigned steps = 2000;
    const auto start = std::chrono::steady_clock::now();
    for (unsigned i = 0; i < steps; ++i) {
        bone.m[0][3] = 0.01f * (float)(i % 100);
        IGrClothStep(cloth, CLOTH_STEP, ITERATIONS, 0, &bone, 1, {0, -10, 0}, 1);
        uint32_t pre;
        cloth->OutputVertices((unsigned)out.size() / 32, out.data(), cloth->GetVertexFvf(), (unsigned)ib.size(),
                              ib.data(), &bone, nullptr, &pre, 0);
    }
    const double stepSeconds = Seconds(std::chrono::steady_clock::now() - start);

    // The relaxation alone, ours and exact, over the same shaken positions.
    std::vector<Coord3f> a(cloth->m_cps[0].positions.begin(), cloth->m_cps[0].positions.end()), b = a;
    const ClothConstraint* list = cloth->m_cps[0].constraints.Ptr();
    const unsigned passes = 4000;
    const auto oursStart = std::chrono::steady_clock::now();
    for (unsigned i = 0; i < passes; ++i) {
        // The last corner is pulled down before each pass, in both loops alike, so the constraints
        // keep having an error to correct.
        a[SIDE * SIDE - 1].y -= 0.01f;
        IGrClothRelax(a.data(), constraints, list);
    }
    const double ours = Seconds(std::chrono::steady_clock::now() - oursStart);
    const auto peerStart = std::chrono::steady_clock::now();
    for (unsigned i = 0; i < passes; ++i) {
        b[SIDE * SIDE - 1].y -= 0.01f;
        ExactRelax(b.data(), constraints, list);
    }
    const double peer = Seconds(std::chrono::steady_clock::now() - peerStart);
    // The volatile read uses both results, so the compiler cannot drop the loops as dead work.
    volatile float sink = a[SIDE].y + b[SIDE].y;
    (void)sink;

    printf("cloth steps with drawing per second (%u vertices, %u constraints, %u passes), %.0f, -, -\n", SIDE * SIDE,
           constraints, ITERATIONS, steps / stepSeconds);
    // Both sides do the same number of constraints, so the ratio of rates reduces to peer / ours;
    // above 1 the estimate is faster.
    printf("constraints relaxed per second: estimate vs exact root, %.3g, %.3g, %.3f\n",
           (double)passes * constraints / ours, (double)passes * constraints / peer, peer / ours);
    GrClothClose(handle);
}
