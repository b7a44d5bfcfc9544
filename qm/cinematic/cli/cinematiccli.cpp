/*
 * Tracks two independent things in one context: whether the server has begun a cinematic, and a
 * camera script that advances by the time each update passes in. Begin, end and skip counts are
 * checked, then broadcast to the UI; a skip request goes to the server and changes nothing here
 * until its end arrives. A script is set whole, stepped by CinematicCliUpdateCamera, and emptied
 * when its last shot runs out.
 */
#include "qm/cinematic/cli/cinematiccli.h"

#include <cmath>

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "net/msg/msgconn.h"

namespace {

struct CinematicCliContext {
    TArray<CinematicCliShot> shots;
    unsigned shot = 0;
    float elapsed = 0;  // seconds into the shot
    bool begun = false;  // between the server's begin and its end
};

void* Create() {
    return new CinematicCliContext;
}

void Destroy(void* value) {
    delete (CinematicCliContext*)value;
}

// The registrations run as initialisers of these constants; their values are not used afterwards.
[[maybe_unused]] const unsigned s_slotCreate = PropRegisterCreate(PROP_SLOT_CINEMATIC, Create);
[[maybe_unused]] const unsigned s_slotDestroy = PropRegisterDestroy(PROP_SLOT_CINEMATIC, Destroy);

CinematicCliContext* Context() {
    return (CinematicCliContext*)PropGetOrCreate(PROP_SLOT_CINEMATIC, Create);
}

bool IsFinite(Coord3f p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The comparisons with 0 and pi already turn away a NaN or infinite fov, while seconds needs
// isfinite because infinity is above 0. An eye on its target would give no direction to look in.
bool IsUsable(const CinematicCliShot& s) {
    const float pi = 3.14159265f;
    return s.seconds > 0 && std::isfinite(s.seconds) && IsFinite(s.eye) && IsFinite(s.target) &&
           (s.eye.x != s.target.x || s.eye.y != s.target.y || s.eye.z != s.target.z) && s.fov > 0 && s.fov < pi;
}

}  // namespace

bool CinematicCliSetCamera(unsigned count, const CinematicCliShot shots[]) {
    // Every shot is checked before the context is touched, so a refusal leaves the running script
    // and its time as they were.
    for (unsigned i = 0; i < count; ++i) {
        if (!IsUsable(shots[i])) {
            LogPrintf(LOG_ERROR, L"Cinematic: camera script refused, shot %u of %u is not usable", i, count);
            return false;
        }
    }
    CinematicCliContext* c = Context();
    c->shots.Assign(shots, count);
    c->shot = 0;
    c->elapsed = 0;
    return true;
}

bool CinematicCliIsRunning() {
    return Context()->begun || Context()->shots.Count() != 0;
}

bool CinematicCliBegin(uint32_t resume) {
    if (resume > 1) {
        LogPrintf(LOG_ERROR, L"Cinematic: begin dropped, its resume flag %u is neither 0 nor 1", (unsigned)resume);
        return false;
    }
    CinematicCliContext* c = Context();
    if (c->begun) {
        LogPrintf(LOG_ERROR, L"Cinematic: a second begin taken as the running cinematic's");
        return false;
    }
    // Set before the broadcast, so a handler that asks CinematicCliIsRunning already gets true.
    c->begun = true;
    // The flag itself travels in the pointer argument with size 0; receivers must read it as a
    // value and not dereference it.
    FrameBroadcast(CINEMATIC_MSG_BEGIN, (void*)(uintptr_t)resume, 0);
    return true;
}

bool CinematicCliEnd() {
    CinematicCliContext* c = Context();
    if (!c->begun) {
        LogPrintf(LOG_ERROR, L"Cinematic: an end without a begin ignored");
        return false;
    }
    c->begun = false;
    FrameBroadcast(CINEMATIC_MSG_END, nullptr, 0);
    return true;
}

bool CinematicCliSkipCount(uint32_t count, uint32_t total) {
    if (count > total) {
        LogPrintf(LOG_ERROR, L"Cinematic: skip count %u of %u dropped", (unsigned)count, (unsigned)total);
        return false;
    }
    uint32_t words[] = {count, total};
    FrameBroadcast(CINEMATIC_MSG_SKIP_COUNT, words, sizeof(words));
    return true;
}

void CinematicCliRequestSkip() {
    if (!Context()->begun)
        return;
    const uint32_t words[] = {CINEMATIC_C_SKIP};
    if (MsgConn* conn = AgentGetConnection())
        MsgConnSend(conn, (unsigned)sizeof(words), words);
    LogPrintf(LOG_INFO, L"Cinematic: skip asked");
}

void CinematicCliUpdateCamera(float seconds, Coord3f* eye, Coord3f* target, float* fov, uint32_t* flags) {
    CinematicCliContext* c = Context();
    if (!c->shots.Count()) {
        *flags = CINEMATIC_CAMERA_ENDED;
        return;
    }
    // A negative or NaN step counts as 0, so the script never runs backwards.
    c->elapsed += seconds > 0 ? seconds : 0;
    // Time left over carries into the next shot. With shots of 0.5, 1.5 and 0.5 seconds, a step of
    // 10 leaves 8 seconds on the third. The loop stops at the last shot, which keeps the index
    // valid.
    while (c->shot + 1 < c->shots.Count() && c->elapsed >= c->shots[c->shot].seconds)
        c->elapsed -= c->shots[c->shot++].seconds;
    const CinematicCliShot& s = c->shots[c->shot];
    *eye = s.eye;
    *target = s.target;
    *fov = s.fov;
    *flags = s.blend ? CINEMATIC_CAMERA_BLEND : 0;
    // The last shot's view is still delivered together with the ended flag; later calls give the
    // flag alone.
    if (c->shot + 1 == c->shots.Count() && c->elapsed >= s.seconds) {
        *flags |= CINEMATIC_CAMERA_ENDED;
        // Emptying the script is what ends it for CinematicCliIsRunning. It must come last, as s
        // refers to a shot in this array.
        c->shots.Trunc(0);
    }
}
