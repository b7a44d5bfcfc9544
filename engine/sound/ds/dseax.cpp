/*
 * Turns the engine's reverb settings into the byte images that EAX property sets expect and writes
 * them to the driver. An image is built in two steps, choosing the set by level and then appending
 * its fields in order, and DsEaxSet sends it whole. The listener's image is sent by the caller,
 * while DsEaxSetSound builds and sends a single sound's.
 */
#include "engine/sound/ds/dseax.h"

#include <cstring>

#include "base/rtl/endian.h"
#include "engine/sound/ds/dsdeviceinfo.h"

namespace {

const uint32_t LISTENER_FLAGS = 0x20, BUFFER_FLAGS = 7;
const float ENVIRONMENT_SIZE = 7.5f, HF_REFERENCE = 5000.0f, LF_REFERENCE = 250.0f;

// The probed levels name their listener set first and their buffer set second.
const GUID* SetOf(unsigned level, unsigned which) {
    // Levels 4 and 5 are in the table but give null, as no layout is written for them. The pointer
    // leads into the constant table, so it stays valid.
    for (const DsEaxLevel& l : DS_EAX_LEVELS)
        if (l.level == level && (level == 2 || level == 3))
            return &l.properties[which].set;
    return nullptr;
}

// Appends 4-byte fields and tracks the length in the image itself. It does not test the room left:
// the longest layout, 28 fields, fills the 112 bytes exactly, so another field there needs a
// larger DS_EAX_IMAGE_BYTES.
class CWriter {
public:
    explicit CWriter(DsEaxImage* image) : m_image(image) { m_image->bytes = 0; }
    CWriter& I(int32_t v) {
        LePut32(m_image->data + m_image->bytes, (uint32_t)v);
        m_image->bytes += 4;
        return *this;
    }
    CWriter& U(uint32_t v) { return I((int32_t)v); }
    // Copies the float's bits unchanged, so 1.0 goes out as 0x3F800000 and not as the integer 1.
    CWriter& F(float v) {
        uint32_t bits;
        memcpy(&bits, &v, sizeof(bits));
        return U(bits);
    }
    CWriter& F3(const float v[3]) { return F(v[0]).F(v[1]).F(v[2]); }

private:
    DsEaxImage* m_image;
};

}  // namespace

bool DsEaxListenerImage(unsigned level, const SndEnvPreset& e, DsEaxImage* image) {
    const GUID* set = SetOf(level, 0);
    if (!set)
        return false;
    image->set = *set;
    CWriter w(image);
    // Field order and types are the driver's layout: 14 fields, 56 bytes. A field moved or left
    // out would shift all those after it.
    if (level == 2) {
        w.I(e.roomEffect).I(e.roomEffectHF).F(e.roomRolloffFactor).F(e.decayTime).F(e.decayHFRatio);
        w.I(e.reflections).F(e.reflectionsDelay).I(e.reverb).F(e.reverbDelay);
        w.U(0).F(ENVIRONMENT_SIZE).F(e.environmentDiffusion).F(e.airAbsorptionHF).U(LISTENER_FLAGS);
    } else {
        w.U(0).F(ENVIRONMENT_SIZE).F(e.environmentDiffusion);
        w.I(e.roomEffect).I(e.roomEffectHF).I(e.roomEffectLF);
        w.F(e.decayTime).F(e.decayHFRatio).F(e.decayLFRatio);
        w.I(e.reflections).F(e.reflectionsDelay).F3(e.reflectionsPan);
        w.I(e.reverb).F(e.reverbDelay).F3(e.reverbPan);
        w.F(e.echoTime).F(e.echoDepth).F(e.modulationTime).F(e.modulationDepth);
        w.F(e.airAbsorptionHF).F(HF_REFERENCE).F(LF_REFERENCE).F(e.roomRolloffFactor).U(LISTENER_FLAGS);
    }
    return true;
}

// Level 2 writes 13 fields, 52 bytes; level 3 writes 18, 72 bytes. Values without a source in
// SndSourceEnv are constants, which keep their place in the layout.
bool DsEaxBufferImage(unsigned level, const SndSourceEnv& s, DsEaxImage* image) {
    const GUID* set = SetOf(level, 1);
    if (!set)
        return false;
    image->set = *set;
    CWriter w(image);
    if (level == 2) {
        w.I(s.direct).I(s.directHF).I(s.room).I(s.roomHF).F(s.roomRolloffFactor);
        w.I(s.obstruction).F(s.obstructionLFRatio).I(s.occlusion).F(s.occlusionLFRatio).F(0.5f);
        w.I(0).F(0.0f).U(BUFFER_FLAGS);
    } else {
        w.I(s.direct).I(s.directHF).I(s.room).I(s.roomHF);
        w.I(s.obstruction).F(s.obstructionLFRatio).I(s.occlusion).F(s.occlusionLFRatio).F(1.5f).F(1.0f);
        w.I(s.exclusion).F(s.exclusionLFRatio).I(0);
        w.F(0.0f).F(0.0f).F(0.0f).F(1.0f).U(BUFFER_FLAGS);
    }
    return true;
}

bool DsEaxSet(IKsPropertySet* props, const DsEaxImage& image) {
    DsEaxImage copy = image;  // the call takes its data as writable
    return SUCCEEDED(props->Set(copy.set, DS_EAX_ALL_PARAMETERS, nullptr, 0, copy.data, copy.bytes));
}

void DsEaxSetSound(IDirectSoundBuffer8* buffer, unsigned level, const SndSourceEnv& env) {
    DsEaxImage image;
    if (!buffer || !DsEaxBufferImage(level, env, &image))
        return;
    DSBCAPS caps = {};
    caps.dwSize = sizeof(caps);
    // Both flags are needed, so the masked value is compared with the whole mask; a test for
    // nonzero would let a software 3D buffer through.
    const DWORD hardware3d = DSBCAPS_CTRL3D | DSBCAPS_LOCHARDWARE;
    if (FAILED(buffer->GetCaps(&caps)) || (caps.dwFlags & hardware3d) != hardware3d)
        return;
    IKsPropertySet* props = nullptr;
    if (FAILED(buffer->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&props))) || !props)
        return;
    // The result is not used: a refusal leaves this sound without its environment but does not
    // turn EAX off, as a refused listener does.
    DsEaxSet(props, image);
    props->Release();
}
