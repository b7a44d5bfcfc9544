// The tabard cache and the tabard control.
#include "qm/ui/uitabard.h"

#include <cstring>

#include "base/rtl/array.h"
#include "base/rtl/hash.h"
#include "engine/frame/frmdraw.h"
#include "qm/ui/controls/uictl.h"

namespace {

// Shares composite tabard textures between controls that show the same tabard. A control turns the
// record it is given and its own styles into a key, acquires a cache id for that key, and asks for
// the texture only when its content is built. The id is released when another tabard replaces it
// or the control is destroyed, and the last release frees the entry with its texture. The cache
// and the hooks are file-wide state, and the hooks supply both the guild's cape and the textures.
struct Entry {
    UiTabardKey key;
    unsigned hash;
    unsigned refCount;
    HGrTexture texture;  // none until first drawn
};

// Entries by id (slot 0 holds none) and the ids freed, the latest last.
struct Cache {
    TArray<Entry*> entries{64};
    TArray<unsigned> freeIds{64};
    ~Cache() {
        // Entries still referenced at exit are freed here too; slot 0 and freed slots are null.
        for (Entry* entry : entries) {
            if (!entry)
                continue;
            HandleCloseSafe(HandleToRec(entry->texture));
            delete entry;
        }
    }
};
Cache s_cache;
UiTabardHooks s_hooks;

// The range check stands first because the other two index the array. Id 0 fails the third check
// and a freed id the second. The reference is good only until the entry's last release.
Entry& Validate(unsigned id) {
    ASSERT_TEXT(id < s_cache.entries.Count(), "index < m_refArray.Count()");
    ASSERT_TEXT(!id || s_cache.entries[id], "!index || m_refArray[index]");
    ASSERT_TEXT(id && s_cache.entries[id], "m_idMgr.Validate(tabardId)");
    return *s_cache.entries[id];
}

class CUiTabard : public CUiCtl {
public:
    void OnCreate(void* createParam) override;
    void OnBuildContent(void* p1) override;
    void OnMeasure(void* p1) override;
    void OnDestroy() override { Drop(); }

    void SetTabard(const UiTabardRecord& record);
    void Drop() {
        if (m_tabardId)
            UiTabardCacheRelease(m_tabardId);
        // Zeroing the id lets a second call do nothing instead of releasing twice.
        m_tabardId = 0;
    }

    unsigned m_tabardId = 0;
};

void CUiTabard::SetTabard(const UiTabardRecord& record) {
    // The key is hashed and compared as raw bytes, so cape bytes that are not filled in must be
    // zero for equal tabards to match.
    UiTabardKey key = {};
    key.value = record.value;
    const unsigned styles = FrameTestStyles(m_frameId, UI_TABARD_STYLE_SMALL | UI_TABARD_STYLE_OVERLAY);
    // The styles are part of the key, so a small and a normal control with the same cape use
    // separate entries. A small control without a cape gets 0x1 | 0x2 = 0x3.
    key.flags = (record.cape ? 0 : UI_TABARD_NO_CAPE) | (styles & UI_TABARD_STYLE_SMALL ? UI_TABARD_SMALL : 0) |
                (styles & UI_TABARD_STYLE_OVERLAY ? UI_TABARD_OVERLAY : 0);
    if (record.cape)
        memcpy(key.cape, record.cape, UI_TABARD_CAPE_BYTES);
    // The new id is acquired before the old one is dropped. Setting the same tabard again then
    // takes the count from 1 to 2 and back to 1, and the drawn texture survives.
    const unsigned id = UiTabardCacheAcquire(key);
    Drop();
    m_tabardId = id;
    FrameInvalidateContent(m_frameId);
}

void CUiTabard::OnCreate(void* createParam) {
    // The parameter points to the record's pointer, hence the double dereference. A null record
    // leaves the control empty.
    const UiTabardRecord* record = *(const UiTabardRecord* const*)createParam;
    // With this style the record is ignored; without a cape yet, the control stays empty until the
    // broadcast brings one.
    if (FrameTestStyles(m_frameId, UI_TABARD_STYLE_OWN_GUILD)) {
        FrameRegisterBroadcast(m_frameId, UI_MSG_GUILD_CAPE_CHANGED);
        if (const uint8_t* cape = s_hooks.ownGuildCape ? s_hooks.ownGuildCape() : nullptr)
            SetTabard({0, cape});
    } else if (record) {
        SetTabard(*record);
    }
    FrameSetMouseFlags(m_frameId, 0, (unsigned)-1);
}

void CUiTabard::OnBuildContent(void* p1) {
    const FrameMsgBuildContent& build = *(const FrameMsgBuildContent*)p1;
    // Bit 5 stands for layer 5, the one the texture is added to below.
    if (!m_tabardId || !(build.invalidLayers & 1 << 5))
        return;
    HGrTexture texture = UiTabardCacheGetTexture(m_tabardId);
    if (!texture)
        return;
    FrameRect rect = UiTabardFit({build.frame.x1 - build.frame.x0, build.frame.y1 - build.frame.y0});
    // The fit is relative to a corner at 0, so it is moved to the frame's own. A frame from (10,
    // 20) to (110, 120) fits 25 to 75 across, which becomes 35 to 85.
    rect = {build.frame.x0 + rect.x0, build.frame.y0 + rect.y0, build.frame.x0 + rect.x1, build.frame.y0 + rect.y1};
    // The composite's rows run the other way up.
    FrameAddTexture(m_frameId, rect, texture, {0, 1}, {1, -1}, 5);
    // This closes the reference handed out above; the cache keeps its own.
    HandleClose(HandleToRec(texture));
}

void CUiTabard::OnMeasure(void* p1) {
    const FrameMsgMeasure& measure = *(const FrameMsgMeasure*)p1;
    *measure.result = UiTabardMeasure({measure.innerWidth, measure.innerHeight});
}

}  // namespace

void UiTabardSetHooks(const UiTabardHooks* hooks) {
    // The hooks are copied, so the caller's struct need not outlive the call.
    s_hooks = hooks ? *hooks : UiTabardHooks{};
}

// Each call owes one release, whether it finds an entry or makes one. The hash only speeds up the
// search; the byte comparison decides.
unsigned UiTabardCacheAcquire(const UiTabardKey& key) {
    const unsigned hash = HashData(&key, sizeof(key));
    for (unsigned id = 1; id < s_cache.entries.Count(); ++id) {
        Entry* entry = s_cache.entries[id];
        if (entry && entry->hash == hash && !memcmp(&entry->key, &key, sizeof(key))) {
            ++entry->refCount;
            return id;
        }
    }
    if (!s_cache.entries.Count())
        s_cache.entries.Add(nullptr);  // id 0 is none
    unsigned id;
    if (s_cache.freeIds.Count()) {
        // After ids 3 and then 5 are freed, the next new tabard gets 5.
        id = s_cache.freeIds.Pop();
    } else {
        id = s_cache.entries.Count();
        s_cache.entries.Add(nullptr);
    }
    s_cache.entries[id] = new Entry{key, hash, 1, nullptr};
    return id;
}

void UiTabardCacheRelease(unsigned id) {
    Entry& entry = Validate(id);
    ASSERT_TEXT(entry.refCount, "m_refCount");
    if (--entry.refCount)
        return;
    s_cache.freeIds.Add(id);
    HandleCloseSafe(HandleToRec(entry.texture));
    delete &entry;
    // The empty slot makes the search skip this id and lets the check catch its later use.
    s_cache.entries[id] = nullptr;
}

unsigned UiTabardCacheRefCount(unsigned id) {
    return Validate(id).refCount;
}

HGrTexture UiTabardCacheGetTexture(unsigned id) {
    Entry& entry = Validate(id);
    // If no texture can be made, the entry stays without one and the next call tries again.
    if (!entry.texture && s_hooks.createTexture)
        entry.texture = s_hooks.createTexture(entry.key);
    return entry.texture ? HandleFromRec<HGrTexture>(HandleDuplicate(HandleToRec(entry.texture))) : nullptr;
}

FrameRect UiTabardFit(FrameVec2 size) {
    // This also keeps a zero height out of the division below.
    if (size.x <= 0 || size.y <= 0)
        return {0, 0, 0, 0};
    // Too wide, so the height decides: 100 by 100 gives a width of 50, from 25 to 75.
    if (size.x / size.y > 0.5f) {
        const float w = 0.5f * size.y;
        return {(size.x - w) / 2, 0, (size.x + w) / 2, size.y};
    }
    // Otherwise the width decides: 40 by 100 gives a height of 80, from 10 to 90.
    const float h = 2 * size.x;
    return {0, (size.y - h) / 2, size.x, (size.y + h) / 2};
}

FrameVec2 UiTabardMeasure(FrameVec2 available) {
    float w = available.x < 64 ? available.x : 64;
    float h = 2 * w;
    if (h > available.y) {
        // The width is scaled while h still holds the unclipped height. With 200 by 100 available,
        // 64 by 128 becomes 50 by 100.
        w = w * available.y / h;
        h = available.y;
    }
    return {w, h};
}

int UiTabardProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_EXIT: return 0;
    case UI_TABARD_MSG_SET: {
        CUiTabard* object = UiCtlInstance::Ptr<CUiTabard>(*hdr);
        // No sender leaves the description out; nothing to show then.
        if (p1)
            object->SetTabard(*(const UiTabardRecord*)p1);
        return 0;
    }
    case UI_MSG_GUILD_CAPE_CHANGED: {
        CUiTabard* object = UiCtlInstance::Ptr<CUiTabard>(*hdr);
        // Without a cape (no guild, or not yet shown) the control keeps what it shows.
        if (const uint8_t* cape = s_hooks.ownGuildCape ? s_hooks.ownGuildCape() : nullptr)
            object->SetTabard({0, cape});
        return 0;
    }
    default: return UiCtlInstanceProc<CUiTabard>(hdr, p1, p2);
    }
}
