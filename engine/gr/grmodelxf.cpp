/*
 * Checks world matrices, fills a model's texture transform lists and rewrites matrices into the
 * layouts the back-end reads. A GrMatrix holds three rows of four with the translation in column
 * 3, and the conversions supply the fourth row (0, 0, 0, 1) where it matters. Results go to arrays
 * of the caller. The count of bad transforms is the one thing kept between calls.
 */
#include <cmath>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grmodeli.h"
#include "engine/gr/grmodeltest.h"
#include "engine/gr/grxform.h"

namespace {

// Bad transforms logged per run: enough to find the caller, few enough not to flood.
const unsigned LOGGED_BAD_TRANSFORMS = 8;
const float MAX_TRANSLATION = 1e6f;

unsigned s_badTransforms;

// No root is taken, as the caller just needs to know whether the length is finite. A row of length
// 2e19 squares to 4e38, beyond the float range, and so counts as bad although its elements are
// finite.
float RowLengthSquared(const float row[4]) {
    return row[0] * row[0] + row[1] * row[1] + row[2] * row[2];
}

// Keeps the low 8 bits, so 0x102 picks set 2. Callers must skip -1 first, since it would turn into
// 255.
const GrMatrix& Entry(const TArray<GrMatrix>& transforms, int32_t entry) {
    unsigned index = (uint32_t)entry & 0xFF;
    unsigned transformCount = transforms.Count();
    ASSERT_TEXT(index < transformCount, "index < transformCount");
    return transforms[index];
}

}  // namespace

bool IGrModelCheckWorld(GrMatrix* matrix, int index, uint32_t userTag) {
    GrMatrix& m = *matrix;
    ASSERT_TEXT(!(m.flags & GR_MATRIX_SHEAR), "!(m.flags & GR_MATRIX_SHEAR)");
    float lengths[3];
    bool bad = false;
    for (unsigned i = 0; i < 3; ++i) {
        lengths[i] = RowLengthSquared(m.m[i]);
        // Written so that NaN fails both tests.
        bad |= !std::isfinite(lengths[i]) || !(std::fabs(m.m[i][3]) < MAX_TRANSLATION);
    }
    if (!bad)
        return true;
    // The count is shared by all models and goes on rising after the limit. Logging comes before
    // the reset below, which wipes the values it prints.
    if (s_badTransforms++ < LOGGED_BAD_TRANSFORMS) {
        LogPrintf(LOG_ERROR, "Bad transform (index %d) set on model 0x%x. (%f, %f, %f)", index, userTag,
                  (double)lengths[0], (double)lengths[1], (double)lengths[2]);
        for (const auto& row : m.m)
            LogPrintf(LOG_ERROR, "(%f, %f, %f, %f)", (double)row[0], (double)row[1], (double)row[2], (double)row[3]);
    }
    GrMatrixIdentity(&m);
    m.flags = 0;
    return false;
}

// Lets a test see the log lines again after earlier bad transforms have used up the limit.
void IGrModelTestResetBadTransforms() {
    s_badTransforms = 0;
}

void IGrModelSizeTexTransforms(TArray<GrMatrix>* transforms, unsigned count) {
    // Taken before the resize, so existing entries keep their values and just the new ones are
    // set: growing from 2 to 5 touches entries 2, 3 and 4. Shrinking sets nothing.
    unsigned old = transforms->Count();
    transforms->SetCount(count);
    for (unsigned i = old; i < count; ++i)
        GrMatrixIdentity(&(*transforms)[i]);
}

void IGrModelStoreTexTransform(TArray<GrMatrix>* transforms, unsigned index, const GrMatrix& matrix) {
    // Gaps become zero matrices here, not identities: storing entry 3 in an empty list leaves
    // entries 0 to 2 zero until they are set.
    transforms->EnsureIndex(index, true);
    (*transforms)[index] = matrix;
}

unsigned IGrModelCheckRenderPass(unsigned pass) {
    ASSERT(pass < GR_MODEL_PASSES);
    return pass;
}

void IGrModelDepthRows(const float r[4], unsigned count, const GrMatrix groups[], float out[][4]) {
    for (unsigned g = 0; g < count; ++g) {
        const GrMatrix& t = groups[g];
        for (unsigned j = 0; j < 4; ++j)
            out[g][j] = r[0] * t.m[0][j] + r[1] * t.m[1][j] + r[2] * t.m[2][j];
        // The group's unstored fourth row is (0, 0, 0, 1), so r[3] adds to the last value alone.
        // With r = (0, 0, 1, 5) and a group moved by 10 in z, it becomes 15.
        out[g][3] += r[3];
    }
}

void IGrModelRows(unsigned count, const GrMatrix groups[], float out[][12]) {
    for (unsigned g = 0; g < count; ++g)
        memcpy(out[g], groups[g].m, sizeof(groups[g].m));
}

void IGrModelBumpMatrices(const TArray<GrMatrix>& transforms, unsigned count, const int32_t entries[],
                          float out[][4]) {
    for (unsigned i = 0; i < count; ++i) {
        if (entries[i] == -1)
            continue;
        const GrMatrix& m = Entry(transforms, entries[i]);
        out[i][0] = m.m[0][0];
        out[i][1] = m.m[1][0];
        out[i][2] = m.m[0][1];
        out[i][3] = m.m[1][1];
    }
}

void IGrModelTexCoordMatrices(const TArray<GrMatrix>& transforms, unsigned count, const int32_t entries[],
                              const uint8_t threeD[], float out[][16]) {
    for (unsigned i = 0; i < count; ++i) {
        if (entries[i] == -1)
            continue;
        const GrMatrix& m = Entry(transforms, entries[i]);
        float(*rows)[4] = reinterpret_cast<float(*)[4]>(out[i]);
        if (threeD[i]) {
            GrMatrixTo4x4(m, rows);
            continue;
        }
        // Transposed for row vectors, with the translation in the third row because a 2D
        // coordinate carries its 1 in third place: u' = u * m00 + v * m01 + m03. A scale of 2 and
        // an offset of 0.5 take u = 0.25 to 1.
        const float form[4][4] = {{m.m[0][0], m.m[1][0], 0, 0},
                                  {m.m[0][1], m.m[1][1], 0, 0},
                                  {m.m[0][3], m.m[1][3], 1, 0},
                                  {0, 0, 0, 1}};
        memcpy(rows, form, sizeof(form));
    }
}
