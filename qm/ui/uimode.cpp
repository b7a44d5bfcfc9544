// The adapter's display modes while the device is chosen: one entry per size
// and colour depth with its refresh rates sorted and without repeats.
#include <algorithm>
#include <vector>

#include "qm/ui/uiint.h"

// Gathers display modes by size and colour depth, with an ascending list of distinct refresh rates
// for each. Adding searches the entries one by one, appends one for a new key and then sorts the
// rate in; finding hands out a pointer into the entry's own list.
class CUiModeTable {
public:
    struct Entry {
        UiModeKey key;
        std::vector<unsigned> rates;
    };
    std::vector<Entry> m_entries;

    Entry* Find(const UiModeKey& key) {
        for (Entry& entry : m_entries) {
            if (entry.key.width == key.width && entry.key.height == key.height && entry.key.colorBits == key.colorBits)
                return &entry;
        }
        return nullptr;
    }
};

CUiModeTable* UiModeTableCreate() {
    return new CUiModeTable;
}

void UiModeTableDestroy(CUiModeTable* table) {
    delete table;
}

void UiModeTableAdd(CUiModeTable* table, const UiModeKey& key, unsigned refresh) {
    CUiModeTable::Entry* entry = table->Find(key);
    if (!entry) {
        table->m_entries.push_back({key, {}});
        entry = &table->m_entries.back();
    }
    // The first rate not below the new one: 75 added to {60, 85} goes before 85, while a second 60
    // finds itself and is dropped.
    auto at = std::lower_bound(entry->rates.begin(), entry->rates.end(), refresh);
    if (at == entry->rates.end() || *at != refresh)
        entry->rates.insert(at, refresh);
}

// The array stays the table's and may move with the next add. An unknown key gives null and a
// count of 0.
const unsigned* UiModeTableFind(const CUiModeTable* table, const UiModeKey& key, unsigned* count) {
    CUiModeTable::Entry* entry = const_cast<CUiModeTable*>(table)->Find(key);
    *count = entry ? (unsigned)entry->rates.size() : 0;
    return entry ? entry->rates.data() : nullptr;
}
