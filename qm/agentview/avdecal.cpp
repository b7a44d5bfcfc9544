/*
 * Ages every queued decal by the frame's seconds and drives its overlay through scale, fades and
 * show by the time windows of its class row. AvDecalAdd queues an overlay with all its phases
 * pending, AvDecalUpdate passes each decal to Step and closes those that report their end, and
 * AvDecalDestroy closes what is left. The decal list and the class table, which also holds the
 * textures, are the shared state.
 */
#include "qm/agentview/avdecal.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/rtlmath.h"

namespace {

// A set flag is a phase still to finish. Step clears it once the phase's end value is applied, so
// a finished phase makes no more overlay calls.
const uint32_t DECAL_SHOW = 0x1, DECAL_FADE_IN = 0x2, DECAL_FADE_OUT = 0x4, DECAL_SCALE = 0x8;
const uint32_t DECAL_NEW = DECAL_SHOW | DECAL_FADE_IN | DECAL_FADE_OUT | DECAL_SCALE;

// Times in seconds of the decal's age.
struct DecalClass {
    float show;      // shown when its age passes it
    float lifetime;  // removed when its age passes it
    float scaleStart, scaleEnd;
    float fadeInStart, fadeInEnd;
    float fadeOutStart, fadeOutEnd;
    float scaleFrom, scaleTo;
    uint32_t color;  // 0xAARRGGBB; only the alpha is used
    const wchar_t* textureName;
    HGrTexture texture;
};

DecalClass s_decalClass[] = {
    {0, 180, 0, 0, 0, 1, 160, 180, 1, 1, 0xFFFFFFFF, nullptr, nullptr},
    {0, 30, 0, 0, 0, 0, 20, 30, 1, 1, 0x80000000, nullptr, nullptr},
};
static_assert(sizeof(s_decalClass) / sizeof(s_decalClass[0]) == AV_DECAL_CLASSES);

struct Decal {
    uint32_t decalClass;
    HMapOverlay overlay;
    float age;
    uint32_t flags;
};

TArray<Decal> s_decals;

// How far the age is from start to end, 0..1.
float Progress(float age, float start, float end) {
    float span = end - start;
    MathFastInverse(&span);
    return (age - start) * span;
}

// A share of 0..1 keeps the result within a byte: class 1 has alpha 0x80 (128), and at age 25 its
// fade-out share is 1 - 5/10, which gives 64.
uint8_t Alpha(const DecalClass& c, float share) {
    return (uint8_t)MathRoundToUnsigned(share * (float)(c.color >> 24));
}

// One step of the decal; false once it has ended.
bool Step(Decal* d, float seconds) {
    ASSERT_TEXT(d->decalClass < AV_DECAL_CLASSES, "ptr->decalClass < arrsize(s_decalClass)");
    const DecalClass& c = s_decalClass[d->decalClass];
    d->age += seconds;
    const float age = d->age;
    if (d->flags & DECAL_SCALE) {
        if (age > c.scaleEnd) {
            MapOverlaySetScale(d->overlay, c.scaleTo);
            d->flags &= ~DECAL_SCALE;
        } else if (age > c.scaleStart) {
            MapOverlaySetScale(d->overlay,
                               c.scaleFrom + Progress(age, c.scaleStart, c.scaleEnd) * (c.scaleTo - c.scaleFrom));
        }
    }
    if (d->flags & DECAL_FADE_IN) {
        if (age > c.fadeInEnd) {
            MapOverlaySetAlpha(d->overlay, Alpha(c, 1));
            d->flags &= ~DECAL_FADE_IN;
        } else if (age > c.fadeInStart) {
            MapOverlaySetAlpha(d->overlay, Alpha(c, Progress(age, c.fadeInStart, c.fadeInEnd)));
        }
    }
    // Runs after the fade-in, so when one long step passes into both windows the fade-out's alpha
    // is the one that stays.
    if (d->flags & DECAL_FADE_OUT) {
        if (age > c.fadeOutEnd) {
            MapOverlayHide(d->overlay);
            d->flags &= ~DECAL_FADE_OUT;
        } else if (age > c.fadeOutStart) {
            MapOverlaySetAlpha(d->overlay, Alpha(c, 1 - Progress(age, c.fadeOutStart, c.fadeOutEnd)));
        }
    }
    // Comes after scale and alpha, so the overlay appears with the look of its current age and not
    // with the one it was added with.
    if ((d->flags & DECAL_SHOW) && age > c.show) {
        MapOverlayShow(d->overlay);
        d->flags &= ~DECAL_SHOW;
    }
    return !(age > c.lifetime);
}

}  // namespace

void AvDecalInit() {
    for (DecalClass& c : s_decalClass)
        c.texture = c.textureName ? GrTextureCreateFromFile(c.textureName, 0) : nullptr;
}

void AvDecalDestroy() {
    for (const Decal& d : s_decals)
        HandleClose(HandleToRec(d.overlay));
    s_decals.Clear();
    for (DecalClass& c : s_decalClass) {
        HandleCloseSafe(HandleToRec(c.texture));
        c.texture = nullptr;
    }
}

void AvDecalUpdate(float seconds) {
    bool removed = false;
    // The count is read again on each pass because removal shrinks the list; the index moves on
    // only past a decal that stays.
    for (unsigned i = 0; i < s_decals.Count();) {
        if (Step(&s_decals[i], seconds)) {
            ++i;
            continue;
        }
        // The last one takes the place and is stepped next.
        HandleClose(HandleToRec(s_decals[i].overlay));
        s_decals.RemoveUnordered(i);
        removed = true;
    }
    // Gives the spare storage back, but only in a frame that removed something, so quiet frames do
    // not reallocate.
    if (removed)
        s_decals.SetAlloc(s_decals.Count(), s_decals.Count());
}

void AvDecalAdd(HMapOverlay overlay, unsigned decalClass) {
    ASSERT(overlay);
    ASSERT_TEXT(decalClass < AV_DECAL_CLASSES, "ptr->decalClass < arrsize(s_decalClass)");
    MapOverlayHide(overlay);
    s_decals.Add({decalClass, overlay, 0, DECAL_NEW});
}

unsigned AvDecalCount() {
    return s_decals.Count();
}
