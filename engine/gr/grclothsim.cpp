// Cloth simulation: the fixed 30 Hz Verlet step, constraint relaxation,
// colliders and the face normals.
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/grcloth.h"
#include "engine/gr/grmodeli.h"

namespace {

// (1/30)², as the float it always was.
const float STEP_SQUARED = 0.0011111113f;
// A root moving further than this in one step is a jump, not motion.
const float TELEPORT_SQUARED = 1600;
// Doubles as the smallest usable scale, the shortest time that counts as elapsed and the guard
// against division by zero.
const float EPSILON = 1e-8f;

Coord3f Translation(const GrMatrix& m) {
    return {m.m[0][3], m.m[1][3], m.m[2][3]};
}

// A root squashed flat (or broken) has no usable scale: the last one stays.
float RootScale(const GrMatrix& root, float fallback) {
    // Callers divide by the stored scale, so zero, infinity and NaN must not get through.
    const float scale = GrMatrixGetMaxScale(root);
    return std::isfinite(scale) && scale > EPSILON ? scale : fallback;
}

// Both levels are scaled, not just the active one, so a later GrClothSetLod finds rest lengths
// that match the root.
void ScaleRestLengths(CGrCloth* cloth, float factor) {
    for (ClothControlPoints& cps : cloth->m_cps)
        for (ClothConstraint& c : cps.constraints)
            c.restLength *= factor;
}

void Transform(const GrMatrix& m, TArray<Coord3f>* points) {
    for (Coord3f& p : *points)
        p = GrMatrixTransformPoint(m, p);
}

void Move(Coord3f d, TArray<Coord3f>* points) {
    for (Coord3f& p : *points)
        p = p + d;
}

// Pushes p out to r about the centre by the first-order length estimate.
Coord3f PushOut(Coord3f v, float vv, float r) {
    // The length is estimated as (vv + r²) / 2r, which is exact at the surface and otherwise too
    // large, so a push falls short and never overshoots. With r = 2 and a length of 1 it gives
    // 1.25, and the point lands at 1.6; later iterations close the gap. A zero v stays at the
    // centre.
    const float denominator = (vv + r * r) / (2 * r) + EPSILON;
    return {v.x * r / denominator, v.y * r / denominator, v.z * r / denominator};
}

void UpdateBounds(CGrCloth* cloth, const TArray<Coord3f>& positions) {
    if (!positions.Count()) {
        IGrDynasetClearBounds(cloth);
        return;
    }
    Coord3f lo = positions[0], hi = positions[0];
    for (const Coord3f& p : positions) {
        lo = {fminf(lo.x, p.x), fminf(lo.y, p.y), fminf(lo.z, p.z)};
        hi = {fmaxf(hi.x, p.x), fmaxf(hi.y, p.y), fmaxf(hi.z, p.z)};
    }
    // The general inverse: a scaled or flattened root still gives an answer.
    GrMatrix inverse = cloth->m_root;
    GrMatrixInvert(&inverse);
    const Coord3f a = GrMatrixTransformPoint(inverse, lo), b = GrMatrixTransformPoint(inverse, hi);
    lo = {fminf(a.x, b.x), fminf(a.y, b.y), fminf(a.z, b.z)};
    hi = {fmaxf(a.x, b.x), fmaxf(a.y, b.y), fmaxf(a.z, b.z)};
    // One NaN or infinity among the six values makes the sum non-finite, so a single test covers
    // them all.
    if (std::isfinite(lo.x + lo.y + lo.z + hi.x + hi.y + hi.z))
        IGrDynasetSetBounds(cloth, lo, hi);
    else
        IGrDynasetClearBounds(cloth);
}

void UpdateNormals(CGrCloth* cloth, const TArray<Coord3f>& positions) {
    TArray<Coord3f>& a = cloth->m_normals;
    TArray<Coord3f>& b = cloth->m_normalsPrev;
    ASSERT_TEXT(a.Count() == b.Count(), "a.Count() == b.Count()");
    // The last normals become the previous ones, and the older array is cleared to be summed into.
    // The counts must match, or the new array would not fit the positions.
    a.Swap(b);
    for (Coord3f& n : a)
        n = {};
    const TArray<uint16_t>& ib = cloth->m_ib[cloth->m_lodLevel];
    // The second half of a two-sided buffer points past the positions, so only the front faces are
    // summed.
    const unsigned indexCount = cloth->m_twoSided ? ib.Count() / 2 : ib.Count();
    for (unsigned i = 0; i + 2 < indexCount; i += 3) {
        const Coord3f p0 = positions[ib[i]];
        // The cross product is left at its own length, twice the triangle's area, so larger faces
        // weigh more in a shared vertex.
        const Coord3f face = Cross(positions[ib[i + 1]] - p0, positions[ib[i + 2]] - p0);
        for (unsigned k = 0; k < 3; ++k)
            a[ib[i + k]] = a[ib[i + k]] + face;
    }
    if (!(cloth->m_flags & CLOTH_FLAG_NORMALIZE))
        return;
    for (Coord3f& n : a) {
        // One Newton step from the bit-trick estimate of 1 / |n|.
        const float lengthSq = Dot(n, n);
        // For a squared length of 4 the bits give 0.5 and the correction factor is 1, so the
        // result is 0.5. For 0 the estimate is large but finite, and a zero normal stays zero.
        const float y0 = MathBitsFloat((0xBE800000u - MathFloatBits(lengthSq)) >> 1);
        n = n * (y0 * (1.47f - 0.47f * lengthSq * y0 * y0));
    }
}

}  // namespace

// Locked vertices are moved like the others here; the step puts them back after each pass.
void IGrClothRelax(Coord3f positions[], unsigned count, const ClothConstraint constraints[]) {
    for (unsigned i = 0; i < count; ++i) {
        const ClothConstraint& c = constraints[i];
        Coord3f& p0 = positions[c.index[0]];
        Coord3f& p1 = positions[c.index[1]];
        const Coord3f d = p1 - p0;
        const float rest = c.restLength;
        // Half of this over the rest length estimates the current distance without a square root,
        // and is close when the spring is near its rest length.
        const float f = rest * rest + Dot(d, d);
        float s = 0.5f;
        // Written so that NaN takes this path too; the estimate's limit as the
        // rest length goes to 0 is the middle.
        if (rest > 0) {
            float inverseTwice = 2 * rest;
            MathFastInverse(&inverseTwice);
            const float a = f * inverseTwice;
            float inverseF = f;
            MathFastInverse(&inverseF);
            const float h = MathMin(2 * rest * inverseF, 1);
            // With rest 2 and distance 4, f is 20, a about 5, h about 0.2 and s about 0.3, so each
            // end moves 1.2 inward. A spring that is too short gives a negative s and pushes its
            // ends apart. Coincident ends have a zero d and stay put.
            s = h * (a - rest) * 0.5f;
        }
        // Both ends use the d taken before either moved, so the midpoint is preserved.
        p0 = p0 + d * s;
        p1 = p1 - d * s;
    }
}

void IGrClothCollide(Coord3f positions[], unsigned first, unsigned count, const ClothCollider& collider,
                     const GrMatrix& bone) {
    const Coord3f centre = GrMatrixTransformPoint(bone, collider.point);
    const Coord3f axis = NormalizeFast(GrMatrixTransformVector(bone, collider.vector));
    // The radius follows the bone's largest scale, so it stays one number even under uneven
    // scaling.
    const float r = GrMatrixGetMaxScale(bone) * collider.radius;
    for (unsigned i = first; i < count; ++i) {
        Coord3f& p = positions[i];
        switch (collider.type) {
            case CLOTH_COLLIDER_CYLINDER: {
                const Coord3f v = p - centre;
                const float t = Dot(v, axis);
                // The cylinder begins at its centre and runs on along the axis without end; points
                // behind the centre are left alone.
                if (t < 0)
                    break;
                const Coord3f q = v - axis * t;
                const float qq = Dot(q, q);
                // With a radius of 0 this test cannot pass, which keeps PushOut from dividing by
                // zero.
                if (qq < r * r)
                    p = centre + axis * t + PushOut(q, qq, r);
                break;
            }
            case CLOTH_COLLIDER_PLANE: {
                // Points on the side the axis points to are free. With an upward axis and the
                // centre at height 1, a point at height 0.25 is lifted by 0.75.
                const float e = Dot(axis, centre);
                const float at = Dot(axis, p);
                if (at < e)
                    p = p + axis * (e - at);
                break;
            }
            case CLOTH_COLLIDER_SPHERE: {
                const Coord3f v = p - centre;
                const float vv = Dot(v, v);
                if (vv < r * r)
                    p = centre + PushOut(v, vv, r);
                break;
            }
            default:
                ASSERT_TEXT(false, "No valid case for switch variable 'curr->type'");
        }
    }
}

void IGrClothStep(CGrCloth* cloth, float elapsed, unsigned iterations, uint32_t modelTag, const GrMatrix bones[],
                  unsigned boneCount, Coord3f acceleration, float mass) {
    // The first step may run with no time elapsed, as it is what places the cloth in the world.
    if (!IGrClothEnabled() || (elapsed < EPSILON && !cloth->m_firstStep))
        return;
    // With 0.01 left and 0.02 elapsed the timer reaches -0.01, a step runs, and about 0.023
    // remains until the next. The overshoot is carried over, which holds the average rate.
    cloth->m_timer -= elapsed;
    if (cloth->m_timer > 0)
        return;
    // One step per call whatever the pause; a NaN pause must not stop the clock.
    cloth->m_timer += CLOTH_STEP;
    // After a pause longer than a step the timer is set to 0, so drawing shows the newest state
    // and the next call steps again.
    if (!(cloth->m_timer >= 0))
        cloth->m_timer = 0;
    // Mass only divides the swing from the root's motion below.
    if (mass == 0)
        mass = EPSILON;

    cloth->m_modelTag = modelTag;
    ASSERT(boneCount >= cloth->m_groupCount);
    const GrMatrix& root = bones[cloth->m_vertGroups[0]];
    ClothControlPoints& cps = cloth->m_cps[cloth->m_lodLevel];
    bool moved = false;
    // Positions are still in mesh space here and move to the space of the bones. Only the active
    // level is converted, since GrClothSetLod overwrites the other level's positions when it
    // switches.
    if (cloth->m_firstStep) {
        cloth->m_root = cloth->m_rootPrev = root;
        cloth->m_rootScale = RootScale(root, 1);
        if (cloth->m_rootScale != 1)
            ScaleRestLengths(cloth, cloth->m_rootScale);
        Transform(root, &cps.previous);
        Transform(root, &cps.positions);
        moved = true;
        cloth->m_firstStep = 0;
    }
    // On the first step m_root already equals root, so the jump is zero. Later, a move of more
    // than 40 units shifts the whole cloth along unchanged.
    const Coord3f jump = Translation(root) - Translation(cloth->m_root);
    if (Dot(jump, jump) > TELEPORT_SQUARED) {
        Move(jump, &cps.positions);
        Move(jump, &cps.previous);
        moved = true;
    }
    // Must come before m_root is overwritten. After a jump both roots are equal, so drawing does
    // not sweep the cloth across the gap.
    cloth->m_rootPrev = moved ? root : cloth->m_root;
    cloth->m_root = root;
    const float scale = RootScale(root, cloth->m_rootScale);
    // Only the ratio is applied because the rest lengths already include the old scale: going from
    // 1 to 2 doubles them.
    if (MathAbs(scale - cloth->m_rootScale) > EPSILON) {
        ScaleRestLengths(cloth, scale / cloth->m_rootScale);
        cloth->m_rootScale = scale;
    }

    // The root's own motion swings the cloth the other way.
    const Coord3f d = Translation(cloth->m_root) - Translation(cloth->m_rootPrev);
    // A root moving 2 units in a step with mass 1 adds an acceleration of -60 on that axis, about
    // -0.067 units of displacement.
    if (sqrtf(Dot(d, d)) > EPSILON && !moved)
        acceleration = {acceleration.x + -30 * d.x / mass, acceleration.y + -30 * d.y / mass,
                        acceleration.z + -30 * d.z / mass};

    const unsigned locked = cloth->m_numLockedVerts;
    ASSERT_TEXT(cloth->m_vertGroups.Count() >= locked, "m_vertGroups.Count() >= m_numLockedVerts");
    const unsigned count = cps.GetPositionCount();
    for (unsigned i = 0; i < count; ++i) {
        const Coord3f p = cps.positions[i];
        // A point at 5 that was at 4 goes to 6 before acceleration. The result overwrites the
        // older position, and the swap below then makes it the current one.
        cps.previous[i] = p * 2 - cps.previous[i] + acceleration * STEP_SQUARED;
    }
    cps.positions.Swap(cps.previous);
    // The bones do not change during the iterations, so the targets are worked out once.
    for (unsigned i = 0; i < locked; ++i)
        cps.lockedTargets[i] = GrMatrixTransformPoint(bones[cloth->m_vertGroups[i]], cps.lockedRest[i]);

    // The locked vertices are reset last in each pass, so they end exactly on their targets, and
    // the next pass pulls the free ones toward them. Colliders start after the locked vertices and
    // never push them.
    for (unsigned k = 0; k < iterations; ++k) {
        IGrClothRelax(cps.positions.Ptr(), cps.constraints.Count(), cps.constraints.Ptr());
        for (const ClothCollider& collider : cloth->m_colliders)
            IGrClothCollide(cps.positions.Ptr(), locked, count, collider, bones[collider.transformIndex]);
        for (unsigned i = 0; i < locked; ++i)
            cps.positions[i] = cps.lockedTargets[i];
    }
    // Drops the velocity that the placement or jump, and the constraints settling after it, would
    // otherwise leave behind.
    if (moved)
        cps.previous = cps.positions;

    UpdateBounds(cloth, cps.positions);
    UpdateNormals(cloth, cps.positions);
}

void GrClothUpdate(HGrCloth cloth, float elapsed, unsigned iterations, HGrModel model, unsigned submodel,
                   Coord3f acceleration, float mass) {
    CGrCloth* ptr = IGrClothFromHandle(cloth);
    // Tested before the model is resolved, so a switched-off cloth does no work on the model.
    if (!IGrClothEnabled())
        return;
    CGrModel* modelPtr = IGrModelFromHandle(model);
    unsigned boneCount;
    const GrMatrix* bones = IGrModelGetSubmodelMatrices(modelPtr, submodel, &boneCount);
    IGrClothStep(ptr, elapsed, iterations, IGrModelGetUserTag(modelPtr), bones, boneCount, acceleration, mass);
}
