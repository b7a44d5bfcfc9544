/*
 * Turns a game's kind, event and mission numbers into a category, a name, a collapsed state and an
 * icon, and picks the game to watch next. A category from ObCategoryOf is what ObCategoryName and
 * the two collapsed-state functions take. ObRotation holds a key in m_pending until it is first
 * chosen, then in m_history. UpdateCandidates has to run before ChooseNext has anything to return,
 * while SetExcluded filters at choice time, so the keys of excluded games stay queued.
 */
#include "qm/ui/game/observe/obrules.h"

#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "engine/text/text.h"
#include "qm/pref/pref.h"

namespace {

const unsigned TEXT_TOURNAMENT = 2663, TEXT_EVENT_NUMBER = 2670;
// Category names by kind, and the special events' names (events 1..24 and
// the named ones past them); 0 = no name.
const unsigned KIND_TEXTS[10] = {91700, 91701, 91702, 91703, 91704, 91705, 91706, 91707, 91708, 91709};
const unsigned EVENT_TEXT_FIRST = 91720;
const uint32_t NAMED_EVENTS = 26;  // events 1..25 have names; 0 and the rest none
const int NO_ICON = -1;

bool s_kind6Collapsed = false;

bool Contains(const std::vector<uint32_t>& keys, uint32_t key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Does not keep the order, so it suits m_pending only; m_history is indexed by m_position and has
// to be erased in order.
void RemoveAtSwap(std::vector<uint32_t>* keys, size_t i) {
    (*keys)[i] = keys->back();
    keys->pop_back();
}

}  // namespace

// The event counts for kind 0 alone: event 24 gives 0 and event 25 gives 12, while kind 3 gives 4
// whatever its event.
unsigned ObCategoryOf(uint32_t kind, uint32_t event) {
    static const unsigned BY_KIND[10] = {0, 7, 3, 4, 5, 8, OB_CATEGORY_KIND6, 6, 2, 1};
    if (kind == 0)
        return event == 0 ? 10 : event <= 24 ? 0 : 12;
    return kind < 10 ? BY_KIND[kind] : 13;
}

bool ObIsSpecialEvent(uint32_t event) {
    return event >= 1 && event <= 24;
}

unsigned ObEventNameText(uint32_t event) {
    return event >= 1 && event < NAMED_EVENTS ? EVENT_TEXT_FIRST + event : 0;
}

const wchar_t* ObCategoryName(TArray<wchar_t>* out, unsigned category, uint32_t kind, uint32_t event) {
    ASSERT(out);
    out->Clear();
    if (category == 0)
        return TextBufferEncodeId(out, TEXT_TOURNAMENT);
    if (category >= 10 && category <= 12) {
        // Event 25 takes text 91745; event 400 has no name and is shown by its number.
        if (const unsigned text = ObEventNameText(event))
            return TextBufferEncodeId(out, text);
        const TextParam params[] = {{TEXT_PARAM_NUM1, event}, {}};
        return TextBufferEncodeParams(out, TEXT_EVENT_NUMBER, params);
    }
    // Category 13 gathers the kinds past the known ones: named after the last.
    return TextBufferEncodeId(out, KIND_TEXTS[kind < 10 ? kind : 9]);
}

bool ObCategoryCollapsed(unsigned category) {
    ASSERT_TEXT(category < OB_CATEGORIES, "category < OB_CATEGORIES");
    if (category < OB_CATEGORY_KIND6)
        return PrefGetFlag(OB_PREF_FIRST_CATEGORY + category) != 0;
    return category == OB_CATEGORY_KIND6 && s_kind6Collapsed;
}

void ObCategorySetCollapsed(unsigned category, bool collapsed) {
    ASSERT_TEXT(category < OB_CATEGORIES, "category < OB_CATEGORIES");
    if (category < OB_CATEGORY_KIND6)
        PrefSetFlag(OB_PREF_FIRST_CATEGORY + category, collapsed);
    else if (category == OB_CATEGORY_KIND6)
        s_kind6Collapsed = collapsed;
}

void ObCategoryTestReset() {
    s_kind6Collapsed = false;
}

// The first match wins: event 13 gives 29 even with missionType 3, while event 15 falls through to
// the mission tests.
int ObIconIndex(uint32_t event, uint32_t mission, uint32_t missionType, uint32_t partySize) {
    if (event >= 1 && event <= 3)
        return 21 + (int)event;
    if (event >= 4 && event <= 12)
        return (int)event;
    if (event == 13)
        return 29;
    if (event == 14)
        return 28;
    if (missionType == 3)
        return 0;
    if (missionType == 16)
        return 30;
    if (mission == 75)
        return 3;
    return partySize >= 7 ? 2 : partySize >= 1 ? 1 : NO_ICON;
}

void ObCardTick(uint32_t* minutes, uint32_t* lastMs, uint32_t nowMs) {
    // Unsigned subtraction stays right when the millisecond counter wraps: from 0xffffffff to
    // 59999 is 60000 passed.
    const uint32_t passed = nowMs - *lastMs;
    if (passed <= 59999)
        return;
    *minutes += passed / 60000;
    *lastMs = nowMs;
}

void ObRotation::SetExcluded(std::vector<uint32_t> keys) {
    std::sort(keys.begin(), keys.end());
    m_excluded = std::move(keys);
}

bool ObRotation::Excluded(uint32_t key) const {
    return std::binary_search(m_excluded.begin(), m_excluded.end(), key);
}

void ObRotation::Shuffle(std::vector<uint32_t>* keys) {
    const size_t n = keys->size();
    for (size_t i = 0; i < n; ++i) {
        // The draw ranges over the whole vector at each step; with no keys the loop is not
        // entered, so n is never zero here.
        const size_t j = (m_random ? m_random() : RandomGetUnsigned()) % n;
        std::swap((*keys)[n - 1 - i], (*keys)[j]);
    }
}

void ObRotation::UpdateCandidates(const std::vector<uint32_t>& keys) {
    for (size_t i = 0; i < m_pending.size();)
        if (!Contains(keys, m_pending[i]))
            RemoveAtSwap(&m_pending, i);
        else
            ++i;
    for (size_t i = 0; i < m_history.size();)
        if (!Contains(keys, m_history[i])) {
            // The position must keep naming the same entry: with history 1 3 2 and position 2,
            // losing game 1 moves it to 1, still on game 2.
            m_history.erase(m_history.begin() + (ptrdiff_t)i);
            if (i < m_position)
                --m_position;
        } else {
            ++i;
        }
    // A history walk that stood on the last entry removed stays inside.
    if (m_position > m_history.size())
        m_position = (uint32_t)m_history.size();
    // Looking in both lists keeps a key from being queued twice and a game already chosen from
    // counting as new.
    for (uint32_t key : keys)
        if (!Contains(m_pending, key) && !Contains(m_history, key))
            m_pending.push_back(key);
    Shuffle(&m_pending);
}

uint32_t ObRotation::ChooseNext() {
    for (size_t i = 0; i < m_pending.size(); ++i) {
        const uint32_t key = m_pending[i];
        if (Excluded(key))
            continue;
        RemoveAtSwap(&m_pending, i);
        m_history.push_back(key);
        m_last = key;
        return key;
    }
    const uint32_t n = (uint32_t)m_history.size();
    if (!n)
        return 0;
    // One reshuffle at most per call; a walk standing at n - 1 still has the rest of the history
    // below it and needs none.
    bool wrap = n > 1 && m_position < n - 1;
    for (;;) {
        uint32_t at;
        if (m_position > 0) {
            at = --m_position;
        } else if (wrap) {
            m_position = n - 1;
            Shuffle(&m_history);
            wrap = false;
            at = n - 1;
        } else {
            // Reached only with a single entry in the history, where there is no order to shuffle.
            at = 0;
        }
        const uint32_t key = m_history[at];
        if (key != m_last && !Excluded(key)) {
            m_last = key;
            return key;
        }
        // Ends the walk at the bottom; without it a history of excluded games would loop forever.
        if (!wrap && m_position == 0)
            return 0;
    }
}
