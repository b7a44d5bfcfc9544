/*
 * Gives the agent views their shared helpers for model points, textures, content paths, ray and
 * angle arithmetic, and logging. The two action point queries borrow one scratch array, which must
 * be empty on entry and is emptied again before they return. The log functions format into a fixed
 * buffer on the stack and pass on the finished text. Preloading goes through a replaceable
 * function pointer.
 */
#include "qm/agentview/avutil.h"
#include "qm/agentview/avutiltest.h"

#include <cstdarg>
#include <numbers>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "base/rtl/rtlmath.h"
#include "base/rtl/str.h"
#include "engine/frame/frame.h"
#include "engine/gr/grtexture.h"
#include "engine/text/text.h"
#include "qm/const/consteffect.h"
#include "qm/mission/cli/missioncli.h"

namespace {

const unsigned LOG_CHARS = 256;
const unsigned TEXT_AGENT_LOG = 1864;  // the character's name, then the message

// Empty between calls.
TArray<Coord3f> s_actionPoints;

bool (*s_preload)(const wchar_t fileName[]) = ModelPreload;

// The callback for TextDecode: the severity travels as the value of the context pointer, not as an
// address.
void LogDecoded(const wchar_t text[], void* severity) {
    LogPrintf((int)(intptr_t)severity, L"%s", text);
}

}  // namespace

// Sends just the words given: two words make a record of 8 bytes. More than four would overrun the
// array, hence the assertion.
void AvBroadcastWords(unsigned msg, std::initializer_list<uint32_t> words) {
    uint32_t record[4] = {};
    ASSERT(words.size() <= std::size(record));
    unsigned n = 0;
    for (uint32_t w : words)
        record[n++] = w;
    FrameBroadcast(msg, record, n * sizeof(uint32_t));
}

bool AvContentPath(unsigned fileId, wchar_t path[FILE_PSEUDO_PATH_CHARS]) {
    path[0] = 0;
    // The subtraction is unsigned, so id 0 wraps to the largest value and is refused by the same
    // test as an id past the end.
    if (fileId - 1 >= FILE_PSEUDO_PATH_IDS)
        return false;
    ArchiveFileIdToPath(fileId, path, FILE_PSEUDO_PATH_CHARS);
    return true;
}

unsigned AvEffectFile(unsigned effect) {
    if (effect >= CONST_EFFECTS)
        return 0;
    const ConstEffect& record = ConstEffectGet(effect);
    return MissionCliIsAltRegion() && record.altFile ? record.altFile : record.file;
}

bool AvTintSlot(HModel model, unsigned slot, const ConstColorTeam* color, bool refresh) {
    HGrTexture texture = nullptr;
    ModelGetTexture(model, slot, &texture, nullptr);
    if (!texture)
        return false;
    // The refresh has to precede the tint, since remaking the texture afterwards would lose the
    // adjustment.
    if (refresh)
        ModelRefreshTexture(model, slot);
    if (color)
        GrTextureAdjustColor(texture, color->brightness, color->contrast, color->hue, color->saturation, color->value);
    // ModelGetTexture gave a handle of our own, which has to be closed whether or not a tint was
    // applied.
    HandleClose(HandleToRec(texture));
    return true;
}

bool AvGetActionPoint(HModel model, uint32_t key, Coord3f* point) {
    ASSERT_TEXT(!s_actionPoints.Count(), "!s_actionPoints.Count()");
    ModelGetAttachPoints(model, key, &s_actionPoints, nullptr);
    const bool found = s_actionPoints.Count() != 0;
    *point = found ? s_actionPoints[0] : Coord3f{0, 0, 0};
    s_actionPoints.Trunc(0);
    return found;
}

bool AvGetActionPoints(HModel model, uint32_t key, unsigned n, Coord3f points[]) {
    ASSERT_TEXT(!s_actionPoints.Count(), "!s_actionPoints.Count()");
    ModelGetAttachPoints(model, key, &s_actionPoints, nullptr);
    // All or nothing: with too few points the loop does not run, so the caller's array keeps its
    // values.
    const bool found = s_actionPoints.Count() >= n;
    for (unsigned i = 0; found && i < n; ++i)
        points[i] = s_actionPoints[i];
    s_actionPoints.Trunc(0);
    return found;
}

void AvActionPointsFree() {
    s_actionPoints.Clear();
}

bool AvModelPreload(const wchar_t fileName[]) {
    return s_preload(fileName);
}

void AvSetModelPreloadProc(bool (*proc)(const wchar_t fileName[])) {
    // Null restores the model system's function, so the pointer can be called without a test.
    s_preload = proc ? proc : ModelPreload;
}

// The weights add up to 1 for every t. At t = 0.5, h is 0.15625 and the weights are -0.09375,
// 0.6875 and 0.40625; at t = 1, h is 0.5 and P2 alone remains.
Coord3f MathSplineEval3(float t, Coord3f p0, Coord3f p1, Coord3f p2) {
    const float h = 0.75f * t * t - 0.25f * t * t * t;
    return p0 * (h - 0.5f * t) + p1 * (1 - 2 * h) + p2 * (h + 0.5f * t);
}

// One step is enough for the difference of two angles that already lie in -pi..pi, which is at
// most 2 pi either way.
void AngleWrap(float* angle) {
    const float pi = std::numbers::pi_v<float>;
    if (*angle > pi)
        *angle -= 2 * pi;
    else if (*angle < -pi)
        *angle += 2 * pi;
}

float AvRandomUnit() {
    // A float holds 24 bits exactly, so the top value becomes 16777215 / 16777216. Converting all
    // 32 bits could round up to 1.
    return (float)(RandomGetUnsigned() >> 8) * (1.0f / 16777216);
}

bool IntersectCylinder(const float centre[2], float radius, float top, float bottom, Coord3f origin,
                       Coord3f direction, float* distance) {
    float t1 = 0, t2 = 0;
    // A vertical ray has no crossing with the circle to solve for; it is tested against the radius
    // and then meets the two ends.
    if (direction.x == 0 && direction.y == 0) {
        const float dx = origin.x - centre[0], dy = origin.y - centre[1];
        if (direction.z == 0 || dx * dx + dy * dy > radius * radius)
            return false;
        t1 = (top - origin.z) / direction.z;
        t2 = (bottom - origin.z) / direction.z;
    } else {
        const float circle[3] = {centre[0], centre[1], radius};
        const float p[2] = {origin.x, origin.y}, d[2] = {direction.x, direction.y};
        if (!MathIntersectLineCircle(circle, p, d, &t1, &t2))
            return false;
        const float z1 = origin.z + t1 * direction.z, z2 = origin.z + t2 * direction.z;
        // It misses when both crossings lie above the top or both below the bottom. One above and
        // one below means that the ray passed through the inside, which counts.
        if ((z1 <= top && z2 <= top) || (z1 >= bottom && z2 >= bottom))
            return false;
    }
    // For a ray of unit length from 10 outside the centre of a circle of radius 2, the crossings
    // are at 8 and 12; a distance of 9 is cut to 8, while one of 7 means a miss.
    if (t1 > *distance && t2 > *distance)
        return false;
    *distance = MathMin(t1, t2);
    return true;
}

void AvLogPrintf(int severity, const char format[], ...) {
    char text[LOG_CHARS];
    va_list args;
    va_start(args, format);
    StrPrintfV(text, LOG_CHARS, format, args);
    va_end(args);
    // The text goes through %s so that a percent sign in it is not taken for a format.
    LogPrintf(severity, "%s", text);
}

void AvLogPrintf(int severity, const wchar_t format[], ...) {
    wchar_t text[LOG_CHARS];
    va_list args;
    va_start(args, format);
    StrPrintfV(text, LOG_CHARS, format, args);
    va_end(args);
    LogPrintf(severity, L"%s", text);
}

void AvLogAgent(int severity, const wchar_t codedName[], const wchar_t format[], ...) {
    ASSERT(codedName);
    wchar_t message[LOG_CHARS];
    va_list args;
    va_start(args, format);
    StrPrintfV(message, LOG_CHARS, format, args);
    va_end(args);
    // The array is passed without a count; its empty last entry marks the end.
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, codedName}, {TEXT_PARAM_STR1 + 1, 0, message}, {}};
    TextDecode(TextEncodeParams(TEXT_AGENT_LOG, params), LogDecoded, (void*)(intptr_t)severity);
}
