// The party search table: the district's listings, the own listing and the
// merge requests between our party and the others, kept from the game
// server's reports and raised to the UI as they change.
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/frame/frame.h"
#include "qm/party/cli/partycliint.h"

namespace {

// Keeps the table of party listings in the shared party context in step with the server's reports
// and broadcasts each accepted one. The PartyCliOnSearch functions check a report, change the
// context, then raise a message, so a listener that calls the getters from its handler finds the
// new state. Listings are keyed by a nonzero search id, and 0 as the own id means that no listing
// is our own. The request marks are two separate lists of ids that refer to held listings, so they
// are dropped together with their listing.
void SearchTell(unsigned msg, const void* record, unsigned bytes) {
    FrameBroadcast(msg, (void*)record, bytes);
}

int SearchIndexOf(const TArray<PartyCliSearchListing>& list, uint32_t searchId) {
    for (unsigned i = 0; i < list.Count(); ++i)
        if (list[i].searchId == searchId)
            return (int)i;
    return -1;
}

int SearchIndexOf(const TArray<uint32_t>& ids, uint32_t searchId) {
    for (unsigned i = 0; i < ids.Count(); ++i)
        if (ids[i] == searchId)
            return (int)i;
    return -1;
}

bool SearchDrop(TArray<uint32_t>* ids, uint32_t searchId) {
    const int at = SearchIndexOf(*ids, searchId);
    if (at < 0)
        return false;
    ids->RemoveAt((unsigned)at);
    return true;
}

// Looks for a terminator within the first chars + 1 characters, so a text of exactly chars
// characters still fits. It never reads beyond that room, which matters because the text may have
// no terminator at all.
bool SearchFits(const wchar_t text[], unsigned chars) {
    for (unsigned i = 0; i <= chars; ++i)
        if (!text[i])
            return true;
    return false;
}

}  // namespace

// Adds a listing or updates the held one with the same id. A report with id 0, too many members or
// an unterminated text is refused before anything changes. An unknown category is not refused: the
// copy is put in category 0.
bool PartyCliOnSearchListing(const PartyCliSearchListing& sent, bool own) {
    PartyCliContext& c = *IPartyCliContext();
    if (!sent.searchId || sent.partySize > PARTY_MEMBERS_MAX || !SearchFits(sent.description, PARTY_SEARCH_TEXT_CHARS) ||
        !SearchFits(sent.leader, PARTY_NAME_CHARS)) {
        LogPrintf(LOG_WARNING, "PartyCli: dropped the party listing %u (%u members)", sent.searchId, sent.partySize);
        return false;
    }
    PartyCliSearchListing listing = sent;
    if (listing.category >= PARTY_SEARCH_CATEGORIES) {
        LogPrintf(LOG_WARNING, "PartyCli: the party listing %u of category %u is held as category 0", listing.searchId,
                  listing.category);
        listing.category = 0;
    }
    const int at = SearchIndexOf(c.listings, listing.searchId);
    // The limit applies to new ids only, so a full table still takes updates of the listings it
    // holds.
    if (at < 0 && c.listings.Count() >= PARTY_SEARCH_MAX) {
        LogPrintf(LOG_WARNING, "PartyCli: dropped the party listing %u: %u held already", listing.searchId,
                  PARTY_SEARCH_MAX);
        return false;
    }
    // Set before the broadcasts below, so that listeners already read the right own id. A report
    // that no longer calls the listing our own takes the id back to 0, while reports of other
    // listings leave it alone.
    if (own)
        c.ownSearchId = listing.searchId;
    else if (c.ownSearchId == listing.searchId)
        c.ownSearchId = 0;
    if (at < 0) {
        c.listings.Add(listing);
        SearchTell(PARTY_MSG_SEARCH_ADD, &c.listings[c.listings.Count() - 1], sizeof(listing));
        return true;
    }
    PartyCliSearchListing& held = c.listings[(unsigned)at];
    // The bits must be worked out before held is overwritten. A report that moves partySize from 3
    // to 4 and category from 1 to 2 gives PARTY_SEARCH_CHANGE_SIZE | PARTY_SEARCH_CHANGE_CATEGORY.
    // The message goes out even when no bit is set.
    uint32_t bits = 0;
    if (held.partySize != listing.partySize || held.secondCount != listing.secondCount)
        bits |= PARTY_SEARCH_CHANGE_SIZE;
    if (held.flags != listing.flags || StrCmp(held.description, listing.description))
        bits |= PARTY_SEARCH_CHANGE_FLAGS;
    if (held.category != listing.category)
        bits |= PARTY_SEARCH_CHANGE_CATEGORY;
    held = listing;
    // The record points into the table and itself lives on the stack, so a listener must copy what
    // it wants to keep.
    const PartyCliSearchChange change = {&held, bits};
    SearchTell(PARTY_MSG_SEARCH_CHANGE, &change, sizeof(change));
    return true;
}

bool PartyCliOnSearchRemove(uint32_t searchId) {
    PartyCliContext& c = *IPartyCliContext();
    const int at = SearchIndexOf(c.listings, searchId);
    if (at < 0) {
        LogPrintf(LOG_WARNING, "PartyCli: dropped the removal of the party listing %u not held", searchId);
        return false;
    }
    // The page finds the listing's entry by its marks: they go first.
    const bool in = SearchDrop(&c.requestsIn, searchId), out = SearchDrop(&c.requestsOut, searchId);
    if (in || out)
        SearchTell(PARTY_MSG_SEARCH_REQUEST_END, &searchId, sizeof(searchId));
    c.listings.RemoveAt((unsigned)at);
    if (c.ownSearchId == searchId)
        c.ownSearchId = 0;
    SearchTell(PARTY_MSG_SEARCH_REMOVE, &searchId, sizeof(searchId));
    return true;
}

// Marks or unmarks a held listing. Our own listing cannot carry a mark, and a kind above
// PARTY_SEARCH_REQUEST_OUT is refused, which leaves the default case below with the kind that ends
// a request.
bool PartyCliOnSearchRequest(uint32_t searchId, uint32_t kind) {
    PartyCliContext& c = *IPartyCliContext();
    if (SearchIndexOf(c.listings, searchId) < 0 || searchId == c.ownSearchId || kind > PARTY_SEARCH_REQUEST_OUT) {
        LogPrintf(LOG_WARNING, "PartyCli: dropped a request (kind %u) of the party listing %u", kind, searchId);
        return false;
    }
    switch (kind) {
    case PARTY_SEARCH_REQUEST_IN:
        // A repeated report adds no second id, because SearchDrop removes just one entry and a
        // duplicate would outlive it. The message is still raised again.
        if (SearchIndexOf(c.requestsIn, searchId) < 0)
            c.requestsIn.Add(searchId);
        SearchTell(PARTY_MSG_SEARCH_REQUEST_IN, &searchId, sizeof(searchId));
        break;
    case PARTY_SEARCH_REQUEST_OUT:
        if (SearchIndexOf(c.requestsOut, searchId) < 0)
            c.requestsOut.Add(searchId);
        SearchTell(PARTY_MSG_SEARCH_REQUEST_OUT, &searchId, sizeof(searchId));
        break;
    default:
        SearchDrop(&c.requestsIn, searchId);
        SearchDrop(&c.requestsOut, searchId);
        SearchTell(PARTY_MSG_SEARCH_REQUEST_END, &searchId, sizeof(searchId));
        break;
    }
    return true;
}

// Empties everything first and raises a single message, with no removal or request end for the
// separate listings.
void PartyCliOnSearchReset() {
    PartyCliContext& c = *IPartyCliContext();
    c.listings.Clear();
    c.requestsIn.Clear();
    c.requestsOut.Clear();
    c.ownSearchId = 0;
    const uint32_t own = 0;
    SearchTell(PARTY_MSG_SEARCH_RESET, &own, sizeof(own));
}

// The pointer leads into the table itself, so it should not be kept past the next report that
// adds, removes or resets listings.
const PartyCliSearchListing* PartyCliSearchGet(uint32_t searchId) {
    PartyCliContext& c = *IPartyCliContext();
    const int at = searchId ? SearchIndexOf(c.listings, searchId) : -1;
    return at < 0 ? nullptr : &c.listings[(unsigned)at];
}

// Walks the table: start with *cursor at 0 and call until null. Each hit moves the cursor on by
// one, and at the end it stays put. Removing listings during the walk shifts what the cursor
// stands for.
const PartyCliSearchListing* PartyCliSearchFind(unsigned* cursor) {
    PartyCliContext& c = *IPartyCliContext();
    if (*cursor >= c.listings.Count())
        return nullptr;
    return &c.listings[(*cursor)++];
}

uint32_t PartyCliSearchGetOwnId() {
    return IPartyCliContext()->ownSearchId;
}

bool PartyCliSearchHasRequestIn(uint32_t searchId) {
    return SearchIndexOf(IPartyCliContext()->requestsIn, searchId) >= 0;
}

bool PartyCliSearchHasRequestOut(uint32_t searchId) {
    return SearchIndexOf(IPartyCliContext()->requestsOut, searchId) >= 0;
}
