// The observer windows' rules that need no frame: a game's category and its
// name, whether a category's group is collapsed, a game's icon, the card's
// clock and the rotation that picks the next game to watch by itself.
#pragma once

#include <cstdint>
#include <vector>

#include "base/rtl/array.h"

// Categories 0..13; games of kind 6 fall in category 9.
const unsigned OB_CATEGORIES = 14;
const unsigned OB_CATEGORY_NONE = 14;
const unsigned OB_CATEGORY_MAPPED_TERM = 10;  // categories from here on keep no collapsed state
const unsigned OB_CATEGORY_KIND6 = 9;
unsigned ObCategoryOf(uint32_t kind, uint32_t event);
// The category's name as coded text, into the buffer.
const wchar_t* ObCategoryName(TArray<wchar_t>* out, unsigned category, uint32_t kind, uint32_t event);
// A special event's name text, 0 when the event has none.
unsigned ObEventNameText(uint32_t event);
bool ObIsSpecialEvent(uint32_t event);  // 1..24

// Whether a category's group starts collapsed, and its toggle: categories
// 0..8 keep it in flag preferences 27..35; category 9 keeps it for the run
// in a state of its own (no preference is given it); the others keep none
// and always start expanded.
bool ObCategoryCollapsed(unsigned category);
void ObCategorySetCollapsed(unsigned category, bool collapsed);
const unsigned OB_PREF_FIRST_CATEGORY = 27;
const unsigned OB_PREF_AUTO_SELECT = 26;
void ObCategoryTestReset();  // forgets category 9's state

// A game's icon in the shared sheet; -1 for none. missionType and partySize
// are the mission record's.
int ObIconIndex(uint32_t event, uint32_t mission, uint32_t missionType, uint32_t partySize);

// The card's clock: when more than a minute passed since the last update,
// the whole minutes passed are added and the update restarts from now.
void ObCardTick(uint32_t* minutes, uint32_t* lastMs, uint32_t nowMs);

// The automatic selection's rotation: games not yet chosen in a shuffled
// order first, then the chosen ones again, walked in a fresh order, never
// the same game twice in a row while another may be chosen. The games of
// collapsed categories are skipped.
class ObRotation {
public:
    explicit ObRotation(unsigned (*random)() = nullptr) : m_random(random) {}
    // The keys of the collapsed categories.
    void SetExcluded(std::vector<uint32_t> keys);
    // The keys of the expanded categories, in the list's order.
    void UpdateCandidates(const std::vector<uint32_t>& keys);
    // The next key; 0 when there is nothing to observe.
    uint32_t ChooseNext();
    void Shuffle(std::vector<uint32_t>* keys);

    const std::vector<uint32_t>& Pending() const { return m_pending; }
    const std::vector<uint32_t>& History() const { return m_history; }
    uint32_t HistoryPosition() const { return m_position; }

private:
    bool Excluded(uint32_t key) const;
    unsigned (*m_random)();
    std::vector<uint32_t> m_pending;
    uint32_t m_last = 0;
    std::vector<uint32_t> m_excluded;  // sorted
    std::vector<uint32_t> m_history;
    uint32_t m_position = 0;
};
