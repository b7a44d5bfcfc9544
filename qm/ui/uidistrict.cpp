// District counts: one record per mission and territory, asked for when it
// has none or its answer is older than 31 seconds, and kept until 301
// seconds after its last answer. A request that fails, or that is not
// answered within 31 seconds, no longer counts as pending, so that the next
// open of the selector asks again; a failure is broadcast like an answer,
// leaving the counts as they were.
#include "qm/ui/uidistrict.h"

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/time.h"
#include "engine/event/event.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/uiint.h"

namespace DistrictCounts {

// Mission and territory together are the key. answered and requestPending are independent: while
// an older answer is being refreshed both are true, and the old counts stay readable.
struct QueryRecord {
    unsigned mission;
    int territory;
    uint32_t districtCounts[DISTRICT_COUNT_LANGUAGES];
    bool answered;
    bool requestPending;
    uint32_t answerTimeMs;   // all ones before the first answer
    uint32_t requestTimeMs;
    QueryRecord* next;
};

struct Context {
    QueryRecord* head;
    bool handlerRegistered;
};

// Null outside the span from DistrictCountsInit to DistrictCountsDestroy; the network handler
// tests it before use.
Context* s_context;

}  // namespace DistrictCounts

namespace {

using DistrictCounts::QueryRecord;
using DistrictCounts::s_context;

const uint32_t FRESH_MS = 31000;
const uint32_t EXPIRE_MS = 301000;
const uint32_t NEVER = 0xFFFFFFFF;

void SendToNetwork(unsigned gameType, unsigned mission, int territory) {
    if (!NetCliIsLoggedIn())
        NetCliLogin(nullptr, nullptr, nullptr, nullptr);
    NetCliRequestDistrictCounts(gameType, mission, (unsigned)territory);
}

DistrictCountsSender s_sender = SendToNetwork;

QueryRecord* Find(unsigned mission, int territory) {
    for (QueryRecord* r = s_context->head; r; r = r->next) {
        if (r->mission == mission && r->territory == territory)
            return r;
    }
    return nullptr;
}

// link points at the pointer that leads to the current record, so removing the head needs no
// special case. With A, B, C and B dropped, A's next becomes C and link stays where it is, so C is
// tested next. The caller must have a context.
void FreeWhere(bool (*drop)(const QueryRecord&, uint32_t now)) {
    const uint32_t now = TimeGetMs();
    for (QueryRecord** link = &s_context->head; *link;) {
        QueryRecord* r = *link;
        if (drop(*r, now)) {
            *link = r->next;
            delete r;
        } else {
            link = &r->next;
        }
    }
}

}  // namespace

void DistrictCountsSetSender(DistrictCountsSender sender) {
    s_sender = sender ? sender : SendToNetwork;
}

void DistrictCountsInit() {
    ASSERT_TEXT(!s_context, "!DistrictCounts::s_context");
    s_context = new DistrictCounts::Context{};
    // Without an active event context no handler is registered, and the flag stays false so that
    // DistrictCountsDestroy does not unregister one.
    if (EventContextGetActive()) {
        EventRegisterHandler(EVENT_POSTED, DistrictCountsOnNetEvent, 0);
        s_context->handlerRegistered = true;
    }
}

void DistrictCountsDestroy() {
    ASSERT_TEXT(s_context, "DistrictCounts::s_context");
    // The event context may have gone since Init, so it is tested again. Unregistering comes
    // first, before the records and the context that the handler uses are freed.
    if (s_context->handlerRegistered && EventContextGetActive())
        EventUnregisterHandler(EVENT_POSTED, DistrictCountsOnNetEvent);
    DistrictCountsReset();
    delete s_context;
    s_context = nullptr;
}

// Drops the records but keeps the context and the handler, so requests can follow at once.
void DistrictCountsReset() {
    FreeWhere([](const QueryRecord&, uint32_t) { return true; });
}

void DistrictCountsExpire() {
    FreeWhere([](const QueryRecord& r, uint32_t now) { return now - r.answerTimeMs >= EXPIRE_MS; });
}

// Finds or adds the record, then sends at most one request per 31 seconds while none is answered.
// Callers need not check the state first, as a call that comes too early returns without sending.
void DistrictCountsRequest(unsigned mission, int territory) {
    ASSERT_TEXT(s_context, "DistrictCounts::s_context");
    QueryRecord* r = Find(mission, territory);
    if (!r) {
        r = new QueryRecord{mission, territory, {}, false, false, NEVER, 0, s_context->head};
        s_context->head = r;
    }
    const uint32_t now = TimeGetMs();
    // The unsigned difference stays right when the 32-bit clock wraps: a request at 4294967040
    // tested at 500 is 756 ms old.
    if (r->requestPending && now - r->requestTimeMs < FRESH_MS)
        return;
    if (r->answered && now - r->answerTimeMs < FRESH_MS)
        return;
    s_sender(UI_HOOK_OR(0u, missionGetGameType, mission), mission, territory);
    r->requestPending = true;
    r->requestTimeMs = now;
}

// An unanswered record counts as fresh, even if its request has timed out. An answer 30999 ms old
// is fresh, and one 31000 ms old is stale.
unsigned DistrictCountsGetState(unsigned mission, int territory) {
    ASSERT_TEXT(s_context, "DistrictCounts::s_context");
    const QueryRecord* r = Find(mission, territory);
    if (!r)
        return DISTRICT_COUNTS_NONE;
    if (!r->answered || TimeGetMs() - r->answerTimeMs < FRESH_MS)
        return DISTRICT_COUNTS_FRESH;
    return DISTRICT_COUNTS_STALE;
}

// The record must exist, so a request for the same mission and territory has to come first. Until
// an answer arrives the counts are the zeros the record was created with.
unsigned DistrictCountsQuery(unsigned mission, int territory, unsigned language) {
    const QueryRecord* r = s_context ? Find(mission, territory) : nullptr;
    ASSERT_TEXT(r, "queryRecord");
    ASSERT_TEXT(language < DISTRICT_COUNT_LANGUAGES,
                "language < marrsize(DistrictCounts::QueryRecord, districtCounts)");
    return r->districtCounts[language];
}

void DistrictCountsOnNetEvent(const EventHdr* hdr, const void* data) {
    // The event must hold the posted header before it is copied out; the test after the copy makes
    // sure that the result fits too, both by the header's own size and by the event's.
    if (!s_context || hdr->bytes < sizeof(EventPostedData))
        return;
    EventPostedData posted;
    memcpy(&posted, data, sizeof(posted));
    if (posted.code != NETCLI_RESULT_DISTRICT_COUNTS || posted.bytes < sizeof(NetCliDistrictResult) ||
        hdr->bytes < sizeof(EventPostedData) + sizeof(NetCliDistrictResult))
        return;
    NetCliDistrictResult result;
    memcpy(&result, (const uint8_t*)data + sizeof(EventPostedData), sizeof(result));
    // The language field of the result is what is matched against the record's territory. An
    // answer whose record has been dropped meanwhile is ignored without a broadcast.
    QueryRecord* r = Find(result.map, (int)result.language);
    if (!r)
        return;
    // Cleared for failures too, so the next request need not wait out the 31 seconds. A failure
    // leaves answered and answerTimeMs alone, and earlier counts keep their age.
    r->requestPending = false;
    if (!result.error) {
        memcpy(r->districtCounts, result.counts, sizeof(r->districtCounts));
        r->answered = true;
        r->answerTimeMs = TimeGetMs();
    }
    // A failed answer is broadcast too: the selectors waiting for it show
    // what they know instead of waiting on.
    DistrictCountsMsg msg = {r->mission, r->territory};
    FrameBroadcast(UI_MSG_DISTRICT_COUNTS, &msg, sizeof(msg));
}
