// Cloth: a hanging grid against a reference simulation written here from the
// rules (Verlet at 30 Hz, first-order constraints, plane collider, locked top
// row following a moving bone), the fixed-step clock, levels of detail,
// colliders, soft lock, two-sided output, and hostile input.
#include "engine/gr/grcloth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "base/rtl/rtlmath.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/tests/grmodeltest.h"

namespace {

// The float nearest 1/30 s. Passing exactly this value as dt is what lets the tests compare
// m_timer with 0 without a tolerance. The 0.0011111113 used below is its square, 1/900.
const float STEP = 0.033333335f;
const float NaN = NAN;

// Input layout handed to GrClothCreate as raw memory, so the order of the fields matters: position
// first, then the texture coordinates.
struct Vertex {
    Coord3f p;
    float u, v;
};
// Output layout that Draw hands over as a raw buffer together with the cloth's own vertex format:
// position, normal, texture coordinates. Fields cannot be reordered or added on this side alone.
struct OutVertex {
    Coord3f p, n;
    float u, v;
};

// Each row holds three axis terms and then the offset, so the translation sits in the fourth
// column.
GrMatrix Translation(Coord3f t) {
    const float r0[] = {1, 0, 0, t.x}, r1[] = {0, 1, 0, t.y}, r2[] = {0, 0, 1, t.z};
    GrMatrix m;
    GrMatrixFromRows(&m, r0, r1, r2);
    return m;
}

// With s = 0 this gives a matrix that has no inverse, which the scaling and bad-input tests use on
// purpose.
GrMatrix ScaleTranslation(float s, Coord3f t) {
    const float r0[] = {s, 0, 0, t.x}, r1[] = {0, s, 0, t.y}, r2[] = {0, 0, s, t.z};
    GrMatrix m;
    GrMatrixFromRows(&m, r0, r1, r2);
    return m;
}

// A 3 x 3 grid in the xy plane hanging from its top row (y = 0), spacing 1;
// vertex r * 3 + c is at (c, -r, 0) with (u, v) = (c / 2, r / 2).
struct Grid {
    static constexpr unsigned N = 9;
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<uint16_t> pairs;  // flattened (i0, i1)
    // rest[i] belongs to the pair (pairs[2 * i], pairs[2 * i + 1]), so the two vectors must grow
    // together.
    std::vector<float> rest;

    Grid() {
        for (unsigned r = 0; r < 3; ++r)
            for (unsigned c = 0; c < 3; ++c)
                vertices.push_back({{(float)c, -(float)r, 0}, c / 2.0f, r / 2.0f});
        for (unsigned r = 0; r < 2; ++r)
            for (unsigned c = 0; c < 2; ++c) {
                // The upper left vertex of the cell. Cell r = 1, c = 1 has a = 4 and gives
                // triangles (4, 7, 5) and (5, 7, 8). This winding makes the cross products point
                // to +z, which the normal tests count on.
                const uint16_t a = (uint16_t)(r * 3 + c);
                indices.insert(indices.end(), {a, (uint16_t)(a + 3), (uint16_t)(a + 1)});
                indices.insert(indices.end(), {(uint16_t)(a + 1), (uint16_t)(a + 3), (uint16_t)(a + 4)});
            }
        // Given out of order on purpose; shorter than the mesh so that it moves.
        const uint16_t list[][2] = {{4, 5}, {3, 6}, {0, 3}, {1, 4}, {2, 5}, {3, 4},
                                    {4, 7}, {5, 8}, {6, 7}, {7, 8}, {0, 4}, {4, 8}};
        for (auto& p : list) {
            pairs.insert(pairs.end(), {p[0], p[1]});
            // The test picks five pairs: 0-3, 0-4, 4-8, 5-8 and 7-8. The two diagonals are 1.414
            // long and get pulled in to 1.3, while the other three are 1 long and get pushed
            // apart. The remaining seven shrink from 1 to 0.9.
            rest.push_back(p[0] == 0 || p[1] == 8 ? 1.3f : 0.9f);
        }
    }
    unsigned Constraints() const { return (unsigned)rest.size(); }
};

// The caller owns the returned handle. The first `locked` vertices follow the bones, so the
// default of 3 is the top row because the grid is numbered from the top. `groups` may be null, and
// otherwise gives a bone group per vertex.
HGrCloth MakeGrid(const Grid& g, uint32_t flags = 0, unsigned locked = 3, const uint32_t* groups = nullptr,
                  unsigned groupCount = 1) {
    const std::vector<uint32_t> counts(groupCount, 1);
    std::vector<uint32_t> transforms(groupCount);
    // Each group has one matrix, and group i uses bone i, so a cloth with two groups must be
    // stepped with at least two bones.
    for (unsigned i = 0; i < groupCount; ++i)
        transforms[i] = i;
    HGrCloth h = GrClothCreate(1, Grid::N, g.vertices.data(), (unsigned)g.indices.size(), g.indices.data(), locked,
                               groups, GrGeosetGroups{groupCount, counts.data(), groupCount, transforms.data()}, flags);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns a handle.
    EXPECT_TRUE(h);
    // The flat vector is read as rows of two, so constraint i starts at element 2 * i.
    GrClothSetConstraints(h, 0, g.Constraints(), (const uint16_t(*)[2])g.pairs.data(), g.rest.data());
    return h;
}

// Owns the handle and closes it at the end of the scope. ptr is a view of the same object for
// looking at its state, and it must not be used after the close.
struct Cloth {
    HGrCloth handle;
    CGrCloth* ptr;
    explicit Cloth(HGrCloth h) : handle(h), ptr(IGrClothFromHandle(h)) {}
    ~Cloth() { GrClothClose(handle); }

    // Reads the level in use at the moment, so the valid range of i shrinks when the level of
    // detail is reduced.
    const Coord3f& At(unsigned i) const { return ptr->m_cps[ptr->m_lodLevel].positions[i]; }
    // Steps with a single bone, so it suits cloths whose vertices are all in group 0. The 7 is the
    // tag that GetKindWord later returns.
    void Step(float dt, const GrMatrix& bone, Coord3f a = {0, -10, 0}, unsigned iterations = 3, float mass = 1) {
        IGrClothStep(ptr, dt, iterations, 7, &bone, 1, a, mass);
    }
    // Asks the cloth for both sizes on each call, since two-sided drawing doubles them, a reduced
    // level lowers them and switching cloth off makes them 0.
    std::vector<OutVertex> Draw(const GrMatrix* matrices, std::vector<uint16_t>* indices = nullptr) {
        std::vector<OutVertex> out(ptr->GetVertexCount());
        std::vector<uint16_t> ib(ptr->GetIndexCount());
        // Starts at 0 so that the 1 expected below can only have been written by OutputVertices.
        uint32_t pre = 0;
        ptr->OutputVertices((unsigned)out.size(), out.data(), ptr->GetVertexFvf(), (unsigned)ib.size(), ib.data(),
                            matrices, nullptr, &pre, 0);
        EXPECT_EQ(pre, 1u);
        if (indices)
            *indices = ib;
        return out;
    }
};

// The reference: one level, bones that only translate, a plane collider.
struct Reference {
    // pos and prev are the whole Verlet state: velocity is never stored and is implied by pos -
    // prev. rest keeps the mesh positions in the bone's space, from which the locked row is
    // placed.
    std::vector<Coord3f> pos, prev, rest;
    std::vector<std::array<unsigned, 2>> pairs;
    std::vector<float> lengths;
    Coord3f root{}, planePoint{}, planeNormal{};
    bool plane = false, first = true;
    unsigned locked = 3;

    // Uses the library's estimate and not 1 / x. An exact division would add the estimate's error
    // to every comparison with the cloth.
    static float FastInverse(float x) {
        MathFastInverse(&x);
        return x;
    }
    // Works in place, so each pair sees the ends as the earlier pairs left them. The order of the
    // pairs therefore changes the result and has to match the cloth's.
    void Relax() {
        for (size_t i = 0; i < pairs.size(); ++i) {
            Coord3f& a = pos[pairs[i][0]];
            Coord3f& b = pos[pairs[i][1]];
            const float L = lengths[i];
            const Coord3f d = b - a;
            const float f = L * L + Dot(d, d);
            // (L * L + |d| * |d|) / (2 * L) is the tangent estimate of |d| around L and needs no
            // square root. For L = 0.9 and |d| = 1 it gives 1.81 / 1.8 = 1.0056.
            const float approx = f * FastInverse(2 * L);
            // The reciprocal of that length estimate, used in place of 1 / |d| and capped at 1.
            // With L = 0.9 and |d| = 1, h is 0.994 and s is 0.0525, so the gap closes from 1 to
            // about 0.895.
            const float h = std::min(2 * L * FastInverse(f), 1.0f);
            const float s = h * (approx - L) * 0.5f;
            a = a + d * s;
            b = b - d * s;
        }
    }
    // The order is fixed: place or carry the cloth, turn bone motion into acceleration, integrate,
    // satisfy the constraints, then drop the velocity if the cloth was moved as a whole.
    void Step(Coord3f t, Coord3f accel, unsigned iterations, float mass) {
        bool moved = false;
        if (first) {
            for (size_t i = 0; i < pos.size(); ++i)
                pos[i] = prev[i] = rest[i] + t;
            root = t;
            moved = true;
            first = false;
        }
        // Zero on the first step, because root has just been set to t.
        const Coord3f jump = t - root;
        // 1600 is 40 squared. A bone that travels more than 40 units in one step carries the cloth
        // along rigidly. Shifting pos and prev by the same amount keeps the jump from turning into
        // velocity.
        if (Dot(jump, jump) > 1600) {
            for (size_t i = 0; i < pos.size(); ++i) {
                pos[i] = pos[i] + jump;
                prev[i] = prev[i] + jump;
            }
            moved = true;
        }
        // After a placement or a jump this equals t, so d below is zero and the move adds no
        // acceleration.
        const Coord3f before = moved ? t : root;
        root = t;
        const Coord3f d = root - before;
        // Bone motion pushes the free vertices the opposite way. A move of 0.05 along x with mass
        // 1 adds -1.5 to the x acceleration, and a mass of 2 would halve that.
        if (std::sqrt(Dot(d, d)) > 1e-8f && !moved)
            accel = {accel.x + -30 * d.x / mass, accel.y + -30 * d.y / mass, accel.z + -30 * d.z / mass};
        for (size_t i = 0; i < pos.size(); ++i) {
            // Verlet step: the last displacement is repeated and acceleration / 900 is added. A
            // gravity of -10 contributes -0.0111 per step.
            const Coord3f next = pos[i] * 2 - prev[i] + accel * 0.0011111113f;
            prev[i] = pos[i];
            pos[i] = next;
        }
        // Locking comes last in each pass, so the top row ends exactly on the bone whatever the
        // constraints did to it. With 0 iterations neither the plane nor the lock would be
        // applied.
        for (unsigned k = 0; k < iterations; ++k) {
            Relax();
            if (plane) {
                const Coord3f centre = planePoint + t;
                for (size_t i = locked; i < pos.size(); ++i) {
                    // Both are distances along the normal, so the push of e - at lands on the
                    // plane only as exactly as planeNormal has unit length.
                    const float e = Dot(planeNormal, centre), at = Dot(planeNormal, pos[i]);
                    if (at < e)
                        pos[i] = pos[i] + planeNormal * (e - at);
                }
            }
            for (unsigned i = 0; i < locked; ++i)
                pos[i] = rest[i] + t;
        }
        // Drops the velocity, including what the constraints just added, so the next step starts
        // from rest.
        if (moved)
            prev = pos;
    }
};

Reference ReferenceOf(const Grid& g) {
    Reference ref;
    for (const Vertex& v : g.vertices)
        ref.rest.push_back(v.p);
    ref.pos = ref.prev = ref.rest;
    // The cloth keeps its constraints sorted by first, then second index.
    std::vector<unsigned> order(g.rest.size());
    // Sorts a list of positions and not the pairs themselves, so that each length stays with its
    // pair.
    for (unsigned i = 0; i < order.size(); ++i)
        order[i] = i;
    // No pair occurs twice in the grid, so there are no ties and the order is fully determined.
    // For example 4-5, given first, comes out seventh, after 3-6.
    std::sort(order.begin(), order.end(), [&](unsigned a, unsigned b) {
        return std::make_pair(g.pairs[2 * a], g.pairs[2 * a + 1]) < std::make_pair(g.pairs[2 * b], g.pairs[2 * b + 1]);
    });
    for (unsigned i : order) {
        ref.pairs.push_back({g.pairs[2 * i], g.pairs[2 * i + 1]});
        ref.lengths.push_back(g.rest[i]);
    }
    return ref;
}

// A tolerance of 0 demands equal values, and a NaN on either side fails at any tolerance. Failures
// do not stop the test.
void ExpectNear(Coord3f got, Coord3f want, float tolerance, const char* what, unsigned i) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what << " " << i;
    EXPECT_NEAR(got.y, want.y, tolerance) << what << " " << i;
    EXPECT_NEAR(got.z, want.z, tolerance) << what << " " << i;
}

TEST(GrCloth, HangingGridFollowsTheReference) {
    Grid g;
    Cloth cloth(MakeGrid(g));
    Reference ref = ReferenceOf(g);
    ref.plane = true;
    ref.planePoint = {0, -1.5f, 0};
    // Squared length of the axis (0, 2, 0). The estimate turns it into about 1/2, which makes
    // planeNormal about (0, 1, 0).
    float inverseLength = 4;  // the collider's axis is normalised by the fast estimate
    MathFastInvSqrt(&inverseLength);
    ref.planeNormal = Coord3f{0, 2, 0} * inverseLength;
    GrClothAddCollider(cloth.handle, CLOTH_COLLIDER_PLANE, 0, ref.planePoint, {0, 2, 0}, 0);
    // The bone walks along x (the cloth trails behind), then jumps 50 units.
    for (unsigned step = 0; step < 20; ++step) {
        // At step 15 the bone moves by 50.05, whose square of about 2505 is above the limit of
        // 1600, so this run covers both the trailing and the carried case.
        const Coord3f t = {0.05f * (float)step + (step >= 15 ? 50.0f : 0), 2, 0};
        cloth.Step(STEP, Translation(t));
        // Both sides must get the same translation, acceleration, iteration count and mass. The
        // last three repeat the defaults of Cloth::Step.
        ref.Step(t, {0, -10, 0}, 3, 1);
        for (unsigned i = 0; i < Grid::N; ++i)
            ExpectNear(cloth.At(i), ref.pos[i], 1e-5f, "step", step * 100 + i);
    }
    // Every call was a whole step late, so the clock stands at the step just
    // run: the drawing is the last state, carried by the drawn matrix.
    EXPECT_EQ(cloth.ptr->m_timer, 0);
    // The same matrix as the last step, index 19, so that the drawn positions can be compared
    // directly with the simulated ones.
    const GrMatrix drawn = Translation({0.05f * 19 + 50, 2, 0});
    std::vector<uint16_t> indices;
    const std::vector<OutVertex> out = cloth.Draw(&drawn, &indices);
    ASSERT_EQ(out.size(), Grid::N);
    EXPECT_EQ(indices, g.indices);
    for (unsigned i = 0; i < Grid::N; ++i) {
        ExpectNear(out[i].p, ref.pos[i], 1e-4f, "drawn", i);
        EXPECT_EQ(out[i].u, g.vertices[i].u);
        EXPECT_EQ(out[i].v, g.vertices[i].v);
    }
    // Gravity has pulled the free rows down, the plane held them above -1.5 + 2
    // (within the error of the axis's fast normalisation).
    for (unsigned i = 3; i < Grid::N; ++i)
        EXPECT_GE(cloth.At(i).y, 0.5f - 1e-3f);
    EXPECT_EQ(cloth.ptr->GetKindWord(), 7u);
}

TEST(GrCloth, FirstStepFallsByOneStepOfGravity) {
    Grid g;
    Cloth cloth(MakeGrid(g));
    // A count of 0 removes the constraints MakeGrid set, which leaves gravity as the only thing
    // that moves the free vertices.
    GrClothSetConstraints(cloth.handle, 0, 0, nullptr, nullptr);
    cloth.Step(0, Translation({10, 0, 0}));  // the first step runs even with no time
    // 1/900 of the acceleration, and no velocity kept after the first step.
    EXPECT_FLOAT_EQ(cloth.At(4).x, 11);
    EXPECT_FLOAT_EQ(cloth.At(4).y, -1 - 10 * 0.0011111113f);
    // Equal history and position mean that the next step starts with no velocity.
    EXPECT_EQ(cloth.ptr->m_cps[0].previous[4].y, cloth.At(4).y);
    EXPECT_FLOAT_EQ(cloth.At(0).x, 10);
    // Bounds are kept in the root's space.
    EXPECT_FLOAT_EQ(cloth.ptr->m_bound.m_centre.x, 1);
    // The top row stays at 0 and the bottom row falls to -2 - 0.0111111, so the middle is
    // -1.0055556. The bone's offset of 10 in x does not show in the centre.
    EXPECT_NEAR(cloth.ptr->m_bound.m_centre.y, -1.0055556f, 1e-6f);
}

TEST(GrCloth, RunsAtMostOneStepPerCallAtThirtyAStep) {
    Grid g;
    Cloth a(MakeGrid(g)), b(MakeGrid(g));
    const GrMatrix bone = Translation({});
    a.Step(0, bone);
    b.Step(0, bone);
    // m_timer is the time left until the next step. The first step ran at 0 and then added one
    // whole STEP.
    EXPECT_FLOAT_EQ(a.ptr->m_timer, STEP);
    // Three calls of 10 ms stay within the step; the fourth runs it.
    for (int call = 0; call < 3; ++call) {
        const Coord3f before = a.At(8);
        a.Step(0.01f, bone);
        EXPECT_EQ(a.At(8).y, before.y) << call;
    }
    // The calls now add up to 40 ms against the 33.3 ms needed. dt decides only whether a step
    // runs and not how far it goes, so a and b must agree exactly.
    a.Step(0.01f, bone);
    b.Step(STEP, bone);
    for (unsigned i = 0; i < Grid::N; ++i)
        ExpectNear(a.At(i), b.At(i), 0, "catch-up", i);
    // A long pause runs one step too and leaves no debt behind.
    Cloth c(MakeGrid(g));
    c.Step(0, bone);
    c.Step(STEP, bone);
    // c and b have each run three steps by the end. The remaining 999.9 s are dropped, or the
    // following calls would each find a step overdue.
    c.Step(1000, bone);
    b.Step(STEP, bone);
    EXPECT_EQ(c.ptr->m_timer, 0);
    for (unsigned i = 0; i < Grid::N; ++i)
        ExpectNear(c.At(i), b.At(i), 0, "pause", i);
}

TEST(GrCloth, DrawingInterpolatesBetweenTheLastTwoSteps) {
    Grid g;
    Cloth cloth(MakeGrid(g));
    const GrMatrix bone = Translation({});
    cloth.Step(0, bone);
    cloth.Step(STEP, bone);  // just due: the next is a whole step away, drawn as
                             // the step before
    EXPECT_FLOAT_EQ(cloth.ptr->m_timer, STEP);
    // The share of the newer state is 1 - m_timer / STEP: 0 right after the call above, 1/2 here,
    // and 1 when the timer stands at 0.
    cloth.Step(STEP / 2, bone);  // not due: half way
    EXPECT_FLOAT_EQ(cloth.ptr->m_timer, STEP / 2);
    const std::vector<OutVertex> out = cloth.Draw(&bone);
    const ClothControlPoints& cps = cloth.ptr->m_cps[0];
    for (unsigned i = 3; i < Grid::N; ++i)
        ExpectNear(out[i].p, (cps.previous[i] + cps.positions[i]) * 0.5f, 1e-5f, "half", i);
    // The drawn cloth rides along with the matrix it is drawn with.
    const GrMatrix moved = Translation({0, 0, 5});
    const std::vector<OutVertex> along = cloth.Draw(&moved);
    for (unsigned i = 0; i < Grid::N; ++i)
        EXPECT_NEAR(along[i].p.z, out[i].p.z + 5, 1e-5f) << i;
}

TEST(GrCloth, SwitchedOffReportsNothingAndStandsStill) {
    Grid g;
    Cloth cloth(MakeGrid(g));
    // The switch takes no handle and applies to all cloths, so it has to be turned on again below
    // or later tests in the same process would find cloth disabled.
    GrClothSetEnabled(0);
    cloth.Step(STEP, Translation({}));
    EXPECT_EQ(cloth.ptr->GetVertexCount(), 0u);
    EXPECT_EQ(cloth.ptr->GetIndexCount(), 0u);
    // Still set, which shows that the call above returned without placing the cloth.
    EXPECT_EQ(cloth.ptr->m_firstStep, 1u);
    GrClothSetEnabled(1);
    EXPECT_EQ(cloth.ptr->GetVertexCount(), 9u);
    EXPECT_EQ(cloth.ptr->GetIndexCount(), 24u);
}

TEST(GrCloth, ConstraintsAreSortedAndRelaxByTheEstimate) {
    Grid g;
    Cloth cloth(MakeGrid(g));
    const TArray<ClothConstraint>& c = cloth.ptr->m_cps[0].constraints;
    for (unsigned i = 1; i < c.Count(); ++i)
        EXPECT_TRUE(c[i - 1].index[0] < c[i].index[0] ||
                    (c[i - 1].index[0] == c[i].index[0] && c[i - 1].index[1] < c[i].index[1]));
    // Ends 2 apart, rest 1: f = 5, a ~ 2.5, h ~ 0.4, s ~ 0.3 (the reciprocals are
    // estimates).
    struct Case {
        // Zero, negative and NaN rest lengths are all expected to close the gap, as if the length
        // were 0.
        float rest;
        float gap;  // the distance left
    } cases[] = {{1, 0.8f}, {2, 2}, {0, 0}, {-3, 0}, {NaN, 0}};
    for (const Case& k : cases) {
        Coord3f p[2] = {{0, 0, 0}, {2, 0, 0}};
        const ClothConstraint one = {{0, 1}, k.rest};
        IGrClothRelax(p, 1, &one);
        // For rest 1 each end moves by d * s = 2 * 0.3 = 0.6, which leaves 2 - 1.2 = 0.8 and not
        // 1: one pass only approaches the rest length.
        EXPECT_NEAR(p[1].x - p[0].x, k.gap, 0.01f) << k.rest;
        // Both ends move by the same amount in opposite directions, so their sum stays 2 and the
        // pair does not drift.
        EXPECT_NEAR(p[1].x + p[0].x, 2, 1e-6f) << k.rest;  // symmetric
    }
}

TEST(GrCloth, CollidersPushFreeVerticesOut) {
    const GrMatrix bone = ScaleTranslation(2, {0, 0, 10});  // radius 1 becomes 2
    struct Case {
        uint32_t type;
        Coord3f point, vector, in;
        Coord3f want;
    } cases[] = {
        // Sphere about (0, 0, 10), radius 2: a point 1 from the centre goes to
        // 1 x 2 / ((1 + 4) / 4) = 1.6 in one first-order push.
        {CLOTH_COLLIDER_SPHERE, {}, {}, {1, 0, 10}, {2 / ((4 + 1) / 4.0f), 0, 10}},
        {CLOTH_COLLIDER_SPHERE, {}, {}, {3, 0, 10}, {3, 0, 10}},
        // Cylinder up z from (0, 0, 10): pushed out sideways at its height.
        {CLOTH_COLLIDER_CYLINDER, {}, {0, 0, 1}, {0, 1, 13}, {0, 2 / ((4 + 1) / 4.0f), 13}},
        // Behind the start point: left alone.
        {CLOTH_COLLIDER_CYLINDER, {}, {0, 0, 1}, {0, 1, 9}, {0, 1, 9}},
        // Plane through (0, 0, 10) facing +z: lifted onto it.
        {CLOTH_COLLIDER_PLANE, {}, {0, 0, 3}, {5, 5, 4}, {5, 5, 10}},
        {CLOTH_COLLIDER_PLANE, {}, {0, 0, 3}, {5, 5, 11}, {5, 5, 11}},
    };
    for (const Case& k : cases) {
        // The same point is given twice: p[0] counts as locked and must not move, p[1] is free.
        Coord3f p[2] = {k.in, k.in};
        // The radius of 1 is passed for the planes too, yet the expected height is exactly 10, so
        // it plays no part there.
        IGrClothCollide(p, 1, 2, {k.type, 0, k.point, k.vector, 1}, bone);
        ExpectNear(p[1], k.want, 0.05f, "collider", k.type);
        ExpectNear(p[0], k.in, 0, "locked", k.type);
    }
}

TEST(GrCloth, ReducedLevelDropsAndRebuildsVertices) {
    Grid g;
    Cloth cloth(MakeGrid(g));
    // Level 1 keeps the top two rows; the bottom row is rebuilt by extrapolating
    // down.
    const uint16_t indices[] = {0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5};
    // Row i rebuilds vertex 6 + i as the weighted sum of the three vertices in sources[i]. Vertex
    // 6 is 2 * p3 - p0, at rest 2 * -1 - 0 = -2. The third source is a filler with weight 0.
    const float weights[3][3] = {{2, -1, 0}, {2, -1, 0}, {2, -1, 0}};
    const uint16_t sources[3][3] = {{3, 0, 0}, {4, 1, 0}, {5, 2, 0}};
    GrClothSetReducedLod(cloth.handle, 6, 12, indices, weights, sources);
    const uint16_t pairs[][2] = {{0, 3}, {1, 4}, {2, 5}};
    const float rest[] = {0.5f, 0.5f, 0.5f};
    // Each level has its own constraints, so level 1 needs a set of its own. Its indices must stay
    // below the 6 vertices it keeps.
    GrClothSetConstraints(cloth.handle, 1, 3, pairs, rest);
    const GrMatrix bone = Translation({});
    cloth.Step(0, bone);
    GrClothSetLod(cloth.handle, 1);
    EXPECT_EQ(cloth.ptr->m_lodLevel, 1u);
    EXPECT_EQ(cloth.ptr->GetVertexCount(), 6u);
    EXPECT_EQ(cloth.ptr->GetIndexCount(), 12u);
    // Without gravity only the constraints act: a rest length of 0.5 across a gap of 1 draws the
    // middle row upward.
    for (int i = 0; i < 5; ++i)
        cloth.Step(STEP, bone, {0, 0, 0}, 4);
    const std::vector<OutVertex> reduced = cloth.Draw(&bone);
    ASSERT_EQ(reduced.size(), 6u);
    // The middle row was pulled up toward the top.
    EXPECT_GT(cloth.At(4).y, -0.95f);
    GrClothSetLod(cloth.handle, 7);  // clamped to the last level: no change
    EXPECT_EQ(cloth.ptr->m_lodLevel, 1u);
    GrClothSetLod(cloth.handle, 0);
    // The normals are kept for the level in use only, so their count goes back to 9 with the
    // switch.
    EXPECT_EQ(cloth.ptr->m_normals.Count(), 9u);
    const ClothControlPoints& full = cloth.ptr->m_cps[0];
    const ClothControlPoints& kept = cloth.ptr->m_cps[1];
    for (unsigned i = 0; i < 6; ++i)
        ExpectNear(full.positions[i], kept.positions[i], 0, "copied", i);
    for (unsigned c = 0; c < 3; ++c) {
        const Coord3f want = kept.positions[3 + c] * 2 - kept.positions[c];
        ExpectNear(full.positions[6 + c], want, 1e-6f, "rebuilt", c);
        // The history is rebuilt to the same place as the position, so the returning vertices
        // carry no velocity of their own.
        ExpectNear(full.previous[6 + c], want, 1e-6f, "rebuilt previous", c);
    }
    EXPECT_EQ(cloth.ptr->GetVertexCount(), 9u);
}

TEST(GrCloth, SoftLockBlendsTowardTheSkinnedPlace) {
    Grid g;
    // With soft lock the free vertices are skinned as well, so all nine need a group and not just
    // the three locked ones.
    std::vector<uint32_t> groups(Grid::N, 0);
    Cloth cloth(MakeGrid(g, CLOTH_FLAG_SOFT_LOCK, 3, groups.data()));
    // One weight per free vertex: 0 leaves vertices 3 and 6 simulated, 0.5 puts 4 and 7 half way,
    // and 1 puts 5 and 8 on the skinned place.
    const float weights[6] = {0, 0.5f, 1, 0, 0.5f, 1};
    GrClothSetFreePositions(cloth.handle, 6, weights);
    const GrMatrix bone = Translation({});
    cloth.Step(0, bone);
    for (int i = 0; i < 3; ++i)
        cloth.Step(STEP, bone);
    cloth.Step(STEP / 4, bone);  // a quarter into the next step
    const std::vector<OutVertex> out = cloth.Draw(&bone);
    const ClothControlPoints& cps = cloth.ptr->m_cps[0];
    for (unsigned i = 3; i < Grid::N; ++i) {
        const Coord3f sim = cps.previous[i] + (cps.positions[i] - cps.previous[i]) * 0.25f;
        // The bone is the identity, so the skinned place is simply the mesh position.
        const Coord3f skinned = g.vertices[i].p;
        ExpectNear(out[i].p, sim + (skinned - sim) * weights[i - 3], 1e-5f, "soft", i);
    }
    // The count must be exactly 9 - 3 = 6. The death test runs in a child process, so this cloth
    // stays usable. The pattern matches the text of the assertion and has to change with it.
    EXPECT_DEATH(GrClothSetFreePositions(cloth.handle, 5, weights),
                 "count == m_cps\\[0\\].GetPositionCount\\(\\) - m_numLockedVerts");
}

TEST(GrCloth, TwoSidedDrawsABackFaceWithFlippedNormals) {
    Grid g;
    Cloth cloth(MakeGrid(g, CLOTH_FLAG_TWO_SIDED | CLOTH_FLAG_NORMALIZE));
    EXPECT_EQ(cloth.ptr->GetVertexCount(), 18u);
    ASSERT_EQ(cloth.ptr->GetIndexCount(), 48u);
    const GrMatrix bone = Translation({});
    cloth.Step(0, bone);
    cloth.Step(STEP, bone);
    std::vector<uint16_t> indices;
    const std::vector<OutVertex> out = cloth.Draw(&bone, &indices);
    // The back triangles follow the 24 front indices. Each one uses the second set of vertices,
    // offset by 9, in reverse order: (0, 3, 1) becomes (10, 12, 9).
    for (unsigned t = 0; t < 8; ++t)
        for (unsigned k = 0; k < 3; ++k)
            EXPECT_EQ(indices[24 + 3 * t + k], g.indices[3 * t + 2 - k] + 9);
    for (unsigned i = 0; i < Grid::N; ++i) {
        ExpectNear(out[9 + i].p, out[i].p, 0, "back position", i);
        ExpectNear(out[9 + i].n, out[i].n * -1, 0, "back normal", i);
        EXPECT_EQ(out[9 + i].u, out[i].u);
        // Normalised within the estimate's error, and facing +z like the winding.
        EXPECT_NEAR(Dot(out[i].n, out[i].n), 1, 0.03f) << i;
        EXPECT_GT(out[i].n.z, 0) << i;
    }
}

TEST(GrCloth, FaceNormalsSumTheCrossProducts) {
    Grid g;
    Cloth cloth(MakeGrid(g));
    GrClothSetConstraints(cloth.handle, 0, 0, nullptr, nullptr);
    const GrMatrix bone = Translation({});
    cloth.Step(0, bone, {0, 0, 0});
    // A flat grid of unit squares wound toward +z: each triangle adds (0, 0, 1).
    const unsigned triangles[9] = {1, 3, 2, 3, 6, 3, 2, 3, 1};
    for (unsigned i = 0; i < Grid::N; ++i)
        ExpectNear(cloth.ptr->m_normals[i], {0, 0, (float)triangles[i]}, 1e-6f, "normal", i);
}

TEST(GrCloth, ScaledRootScalesRestLengths) {
    Grid g;
    Cloth cloth(MakeGrid(g));
    const float before = cloth.ptr->m_cps[0].constraints[0].restLength;
    // Taken from the library's own function and not written as 2, so that any rounding in it is
    // the same on both sides.
    const float two = GrMatrixGetMaxScale(ScaleTranslation(2, {}));
    cloth.Step(0, ScaleTranslation(2, {}));
    // The first sorted constraint is 0-3 with length 1.3, which becomes about 2.6 here and 3.9 at
    // scale 3. The length is rescaled by the ratio of the scales and not started afresh.
    EXPECT_FLOAT_EQ(cloth.ptr->m_cps[0].constraints[0].restLength, before * two);
    EXPECT_FLOAT_EQ(cloth.ptr->m_rootScale, two);
    const float three = GrMatrixGetMaxScale(ScaleTranslation(3, {}));
    cloth.Step(STEP, ScaleTranslation(3, {}));
    EXPECT_NEAR(cloth.ptr->m_cps[0].constraints[0].restLength, before * three, 1e-5f);
    // A root squashed to nothing keeps the lengths; coming back restores the
    // ratio.
    cloth.Step(STEP, ScaleTranslation(0, {}));
    EXPECT_NEAR(cloth.ptr->m_cps[0].constraints[0].restLength, before * three, 1e-5f);
    cloth.Step(STEP, ScaleTranslation(2, {}));
    EXPECT_NEAR(cloth.ptr->m_cps[0].constraints[0].restLength, before * two, 1e-5f);
}

TEST(GrCloth, HostileInputNeverBreaksIt) {
    Grid g;
    {
        // Singular and NaN roots, NaN time, acceleration and mass: nothing
        // crashes, the bounds go rather than hold NaN, the clock keeps going.
        Cloth cloth(MakeGrid(g));
        cloth.Step(0, ScaleTranslation(0, {}));
        const std::vector<OutVertex> flat = cloth.Draw(&cloth.ptr->m_root);
        EXPECT_EQ(flat.size(), Grid::N);
        cloth.Step(NaN, Translation({}));
        // This also rules out a NaN timer, because a comparison with NaN is false.
        EXPECT_GE(cloth.ptr->m_timer, 0);
        cloth.Step(STEP, Translation({NaN, 0, 0}), {NaN, NaN, NaN}, 3, NaN);
        // A radius of 0 stands for no bounds.
        EXPECT_EQ(cloth.ptr->m_bound.m_sphereRadius, 0);
        cloth.Step(STEP, Translation({}), {0, -10, 0}, 3, 0);
        const GrMatrix bone = Translation({});
        cloth.Draw(&bone);
    }
    {
        // NaN in the mesh and zero-length constraints.
        Grid bad;
        bad.vertices[5].p.x = NaN;
        for (float& r : bad.rest)
            r = 0;
        Cloth cloth(MakeGrid(bad, CLOTH_FLAG_NORMALIZE));
        const GrMatrix bone = Translation({});
        for (int i = 0; i < 3; ++i)
            cloth.Step(STEP, bone);
        cloth.Draw(&bone);
        GrClothAddCollider(cloth.handle, 9, 0, {}, {}, 1);  // unknown type: ignored
        GrClothAddCollider(cloth.handle, CLOTH_COLLIDER_SPHERE, 1, {}, {},
                           1);  // no such group
        EXPECT_EQ(cloth.ptr->m_colliders.Count(), 0u);
        GrClothAddCollider(cloth.handle, CLOTH_COLLIDER_CYLINDER, 0, {}, {},
                           0);  // no axis, no radius
        cloth.Step(STEP, bone);
    }
    // Meshes that cannot be drawn are refused.
    const uint16_t outside[] = {0, 1, 9};
    const uint16_t partial[] = {0, 1};
    const uint32_t farGroup[] = {0, 0, 3};
    const GrGeosetGroups one = {1, nullptr, 1, nullptr};
    // Index 9 is one past the last of the 9 vertices.
    EXPECT_FALSE(GrClothCreate(1, 9, g.vertices.data(), 3, outside, 3, nullptr, one, 0));
    // Two indices do not make a whole triangle.
    EXPECT_FALSE(GrClothCreate(1, 9, g.vertices.data(), 2, partial, 3, nullptr, one, 0));
    // The third locked vertex names group 3, but there is only one group.
    EXPECT_FALSE(GrClothCreate(1, 9, g.vertices.data(), 0, nullptr, 3, farGroup, one, 0));
    // The locked count must be at least 1 and, as the next line shows, at most the number of
    // vertices.
    EXPECT_FALSE(GrClothCreate(1, 9, g.vertices.data(), 0, nullptr, 0, nullptr, one, 0));
    EXPECT_FALSE(GrClothCreate(1, 9, g.vertices.data(), 0, nullptr, 10, nullptr, one, 0));
    EXPECT_FALSE(GrClothCreate(0, 9, g.vertices.data(), 0, nullptr, 3, nullptr, one, 0));
    EXPECT_FALSE(GrClothCreate(5, 9, g.vertices.data(), 0, nullptr, 3, nullptr, one, 0));
    std::vector<Vertex> many(40000, Vertex{});
    // 40000 vertices would fit 16-bit indices, but two-sided drawing needs 80000, which is beyond
    // 65535.
    EXPECT_FALSE(GrClothCreate(1, 40000, many.data(), 0, nullptr, 1, nullptr, one, CLOTH_FLAG_TWO_SIDED));
    // A reduced level naming vertices it dropped is ignored.
    Cloth cloth(MakeGrid(g));
    // Level 1 would keep vertices 0 to 5, so index 7 is not available in it.
    const uint16_t dropped[] = {0, 1, 7};
    const float w[3][3] = {};
    const uint16_t s[3][3] = {};
    GrClothSetReducedLod(cloth.handle, 6, 3, dropped, w, s);
    EXPECT_EQ(cloth.ptr->m_numLodLevels, 1u);
    const uint16_t badPair[][2] = {{0, 9}};
    const float len[] = {1};
    // Unlike a bad mesh, a constraint outside the vertices is not refused quietly but stops at an
    // assertion.
    EXPECT_DEATH(GrClothSetConstraints(cloth.handle, 0, 1, badPair, len), "curr->index\\[1\\] < m_count");
}

class GrClothModel : public ModelTest {};

TEST_F(GrClothModel, StepsWithTheBonesOfItsSubmodel) {
    Grid g;
    // Two groups: the top row hangs from group 1.
    const uint32_t groups[3] = {1, 1, 1};
    HGrCloth h = MakeGrid(g, 0, 3, groups, 2);
    Keep(GrGeometry(h));
    HGrModel model = Model({GrGeometry(h)}, {Material(0)});
    GrModelSetUserTag(model, 0xC107);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, {0, 4, 0});
    // Stores the current world transform as the matrix of group 1. Group 0 is not set in this
    // test, so the heights below depend on the cloth picking the right group.
    GrModelSetWorldTransform(model, 1);
    GrClothUpdate(h, 0, 3, model, 0, {0, -10, 0}, 1);
    CGrCloth* ptr = IGrClothFromHandle(h);
    EXPECT_EQ(ptr->GetKindWord(), 0xC107u);
    EXPECT_FLOAT_EQ(ptr->m_cps[0].positions[0].y, 4);
    EXPECT_FLOAT_EQ(ptr->m_cps[0].positions[2].x, 2);
    // The bottom corner starts at -2 + 4 = 2 and falls by 0.0111. The wide tolerance leaves room
    // for the pull of the constraints.
    EXPECT_NEAR(ptr->m_cps[0].positions[8].y, 2 - 10 * 0.0011111113f, 0.3f);
    EXPECT_EQ(ptr->GetVertexFvf(), 0x105u);
}

// Seeded random meshes, constraints, colliders, bones and times, with NaN,
// infinities and huge values mixed in: every step and draw comes back.
TEST(GrCloth, RandomHostileRunsNeverBreakIt) {
    // A fixed seed, so that a failing run can be repeated. Adding or removing a call of next()
    // changes all the input after it.
    uint32_t state = 12345;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        // The low bits of this kind of generator repeat quickly, so they are dropped.
        return state >> 8;
    };
    const float odd[] = {NaN, INFINITY, -INFINITY, 1e30f, -1e30f, 0, -0.0f, 1e-30f};
    auto value = [&](float scale) {
        const uint32_t r = next();
        // One value in 16 is an odd one, picked by other bits of r. The rest are steps of scale /
        // 1000 from -scale to scale: a remainder of 1500 gives scale / 2.
        return r % 16 == 0 ? odd[r / 16 % 8] : ((float)(r % 2001) - 1000) / 1000 * scale;
    };
    for (unsigned run = 0; run < 60; ++run) {
        // 3 to 22 vertices, 1 to all of them locked, and 1 to 3 groups. These stay valid, because
        // creation has to succeed for the run to test anything.
        const unsigned n = 3 + next() % 20, locked = 1 + next() % n, groups = 1 + next() % 3;
        std::vector<Vertex> vertices(n);
        for (Vertex& v : vertices)
            v = {{value(5), value(5), value(5)}, value(1), value(1)};
        std::vector<uint16_t> indices;
        for (unsigned t = next() % 12; t-- > 0;)
            for (int k = 0; k < 3; ++k)
                indices.push_back((uint16_t)(next() % n));
        std::vector<uint32_t> transforms(n);
        for (uint32_t& t : transforms)
            t = next() % groups;
        const std::vector<uint32_t> counts(groups, 1);
        std::vector<uint32_t> list(groups);
        const uint32_t flags = next() % 8;
        HGrCloth h =
            GrClothCreate(1, n, vertices.data(), (unsigned)indices.size(), indices.data(), locked, transforms.data(),
                          GrGeosetGroups{groups, counts.data(), groups, list.data()}, flags);
        ASSERT_TRUE(h) << run;
        Cloth cloth(h);
        std::vector<uint16_t> pairs;
        std::vector<float> rest;
        for (unsigned c = next() % 30; c-- > 0;) {
            // Indices stay below n, since a larger one would hit the assertion. A vertex paired
            // with itself and repeated pairs are allowed.
            pairs.insert(pairs.end(), {(uint16_t)(next() % n), (uint16_t)(next() % n)});
            rest.push_back(value(2));
        }
        GrClothSetConstraints(h, 0, (unsigned)rest.size(), (const uint16_t(*)[2])pairs.data(), rest.data());
        // Type and group may both be out of range: the group can equal the number of groups, one
        // past the last.
        for (unsigned c = next() % 4; c-- > 0;)
            GrClothAddCollider(h, next() % 4, next() % (groups + 1), {value(3), value(3), value(3)},
                               {value(1), value(1), value(1)}, value(2));
        // The weight count must be exactly n - locked, which is 0 when all vertices are locked.
        if (flags & CLOTH_FLAG_SOFT_LOCK) {
            std::vector<float> weights(n - locked);
            for (float& w : weights)
                w = value(1);
            GrClothSetFreePositions(h, n - locked, weights.data());
        }
        // The + 1 lets all vertices be kept and also prevents a remainder by 0 when locked equals
        // n.
        const unsigned kept = locked + next() % (n - locked + 1);
        if (next() % 2) {
            std::vector<float> weights(3 * (n - kept));
            std::vector<uint16_t> sources(3 * (n - kept));
            for (float& w : weights)
                w = value(1);
            for (uint16_t& i : sources)
                i = (uint16_t)(next() % kept);
            std::vector<uint16_t> reduced;
            for (uint16_t i : indices)
                if (i < kept)
                    reduced.push_back(i);
            // Indices were filtered one by one, so the rest form new triangles, and up to two left
            // over are cut to keep the count a multiple of three.
            reduced.resize(reduced.size() / 3 * 3);
            GrClothSetReducedLod(h, kept, (unsigned)reduced.size(), reduced.data(), (const float(*)[3])weights.data(),
                                 (const uint16_t(*)[3])sources.data());
        }
        std::vector<GrMatrix> bones(groups);
        for (unsigned step = 0; step < 8; ++step) {
            for (GrMatrix& b : bones) {
                const float s = value(2);
                const float r0[] = {s, value(1), 0, value(50)}, r1[] = {0, s, value(1), value(50)},
                            r2[] = {value(1), 0, s, value(50)};
                GrMatrixFromRows(&b, r0, r1, r2);
                b.flags &= ~GR_MATRIX_SHEAR;
            }
            IGrClothStep(cloth.ptr, value(0.1f), next() % 4, step, bones.data(), groups,
                         {value(20), value(20), value(20)}, value(2));
            if (next() % 3 == 0)
                GrClothSetLod(h, next() % 2);
            if (cloth.ptr->GetVertexCount())
                cloth.Draw(bones.data());
        }
    }
}

// A mirrored root has a negative determinant and an inverse all the same:
// drawn with the matrix it stepped with, the cloth is where it was simulated.
TEST(GrCloth, MirroredRootInvertsForDrawing) {
    Grid g;
    Cloth cloth(MakeGrid(g));
    const float r0[] = {-1, 0, 0, 3}, r1[] = {0, 1, 0, 0}, r2[] = {0, 0, 1, 0};
    GrMatrix mirror;
    GrMatrixFromRows(&mirror, r0, r1, r2);
    cloth.Step(STEP, mirror);
    // The second call leaves the timer at 0, so the draw shows the latest state with no blending,
    // and it can be compared with At.
    cloth.Step(STEP, mirror);
    EXPECT_EQ(cloth.ptr->m_timer, 0);
    const std::vector<OutVertex> out = cloth.Draw(&mirror);
    for (unsigned i = 0; i < Grid::N; ++i)
        ExpectNear(out[i].p, cloth.At(i), 1e-5f, "mirrored", i);
    EXPECT_NEAR(out[4].p.x, 2, 0.1f);  // x = 1 mirrored about 1.5
}

}  // namespace
