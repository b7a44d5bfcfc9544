// The placed sounds' frame: what the listener's ground position asks of both lists.
#include "engine/map/sound/soundint.h"

namespace {

// The selected candidates' classes: within the inner, the middle or only the outer radius.
const unsigned CLASS_INNER = 1;
const unsigned CLASS_MIDDLE = 2;
const unsigned CLASS_OUTER = 3;

// Needs a d2 already within outerSq, as the last case takes whatever is left. A lower class is a
// better one, so the caller ranks with a plain less-than.
unsigned ClassOf(const MapSoundSource& source, float d2) {
    return d2 <= source.innerSq ? CLASS_INNER : d2 <= source.middleSq ? CLASS_MIDDLE : CLASS_OUTER;
}

// Full within the inner radius, falling to 0 at the outer one. A source
// whose inner and outer radii are equal gives its edge full weight rather
// than 0/0.
float BlendedWeight(const MapSoundSource& source, float d2) {
    return d2 <= source.innerSq ? 1.0f : (source.outerSq - d2) / (source.outerSq - source.innerSq);
}

}  // namespace

MapSound* MapSoundCreateDefault() {
    return new MapSound;
}

void MapSoundDestroy(MapSound* sound) {
    ASSERT(sound);
    // Each release pairs with a reference taken at import, and null names pass through. The lists'
    // items still point at these names until the delete below, but their destructor closes handles
    // and reads no name.
    SoundNameRelease(sound->defaultBlended);
    SoundNameRelease(sound->defaultSelected);
    for (const MapSoundSource& source : sound->sources) {
        SoundNameRelease(source.blendedName);
        SoundNameRelease(source.selectedName);
    }
    delete sound;
}

void MapSoundEnable(MapSound* sound, bool selectedOn, bool blendedOn) {
    ASSERT(sound);
    sound->selected.Enable(selectedOn);
    sound->blended.Enable(blendedOn);
}

void MapSoundUpdate(MapSound* sound, const float listener[3]) {
    ASSERT(sound);
    // The new stamp must come before the first Add: under the old one a weight would be added to
    // last frame's instead of replacing it.
    sound->blended.NextFrame();
    sound->selected.NextFrame();
    float sum = 0;
    int best = -1;
    float bestD2 = 0;
    unsigned bestClass = 0;
    for (unsigned i = 0; i < sound->sources.Count(); ++i) {
        const MapSoundSource& source = sound->sources[i];
        const float dx = listener[0] - source.x, dy = listener[1] - source.y;
        const float d2 = dx * dx + dy * dy;
        if (source.outerSq < d2)
            continue;
        if (source.blendedName) {
            const float w = BlendedWeight(source, d2);
            sound->blended.Add((int)i, source.blendedName, w);
            sum += w;
        }
        if (source.selectedName) {
            const unsigned rank = ClassOf(source, d2);
            // On equal class and equal distance the later source wins.
            if (best < 0 || rank < bestClass || (rank == bestClass && d2 <= bestD2)) {
                best = (int)i;
                bestD2 = d2;
                bestClass = rank;
            }
        }
    }
    // Sources totalling 2/3 leave 1/3 to the default. At a total of 1 or more it is not requested,
    // so the list drops it in Update, which also scales a total above 1 back down.
    if (sum < 1 && sound->defaultBlended)
        sound->blended.Add(SOUND_MIX_DEFAULT_KEY, sound->defaultBlended, 1 - sum);
    if (best < 0) {
        if (sound->defaultSelected)
            sound->selected.Add(SOUND_MIX_DEFAULT_KEY, sound->defaultSelected, 1);
    } else {
        const MapSoundSource& source = sound->sources[(unsigned)best];
        // The source's own sound is not requested out here. With middle 200, outer 400 and
        // distance 300 the default gets (90000 - 40000) / (160000 - 40000) = 0.417. Equal middle
        // and outer radii cannot reach this branch, so the divisor is not 0.
        if (bestClass == CLASS_OUTER) {
            if (sound->defaultSelected)
                sound->selected.Add(SOUND_MIX_DEFAULT_KEY, sound->defaultSelected,
                                    (bestD2 - source.middleSq) / (source.outerSq - source.middleSq));
        } else {
            const float w = bestClass == CLASS_INNER ? 1.0f
                                                     : (source.middleSq - bestD2) / (source.middleSq - source.innerSq);
            sound->selected.Add(best, source.selectedName, w);
        }
    }
    sound->blended.Update(MAP_SOUND_TYPE_BLENDED);
    sound->selected.Update(MAP_SOUND_TYPE_SELECTED);
}
