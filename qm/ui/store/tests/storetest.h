// What the store's table tests share: an account of the test's own words and
// counts, and the cart's broadcasts taken down in order.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "qm/ui/store/storecart.h"

struct StoreSeen {
    unsigned msg;
    int64_t a, b;  // the value, or the record's two words
};

class StoreTestAccount {
public:
    StoreTestAccount() {
        s_this = this;
        static const StoreAccount account = {[] { return s_this->flags; }, [] { return s_this->flags2; },
                                             [](unsigned type) {
                                                 auto at = s_this->counts.find(type);
                                                 return at == s_this->counts.end() ? 0u : at->second;
                                             }};
        StoreCartSetAccount(&account);
        StoreCartSetBroadcast([](unsigned msg, void* data, unsigned bytes) {
            StoreSeen seen = {msg, (int64_t)(intptr_t)data, 0};
            if (bytes == 8) {
                const int32_t* words = (const int32_t*)data;
                seen = {msg, words[0], words[1]};
            }
            s_this->seen.push_back(seen);
        });
    }
    ~StoreTestAccount() {
        StoreCartSetAccount(nullptr);
        StoreCartSetBroadcast(nullptr);
        s_this = nullptr;
    }

    uint64_t flags = 0, flags2 = 0;
    std::map<unsigned, unsigned> counts;
    std::vector<StoreSeen> seen;

private:
    static inline StoreTestAccount* s_this = nullptr;
};
