/*
 * Keeps sound variables and callbacks in two hash tables looked up by a numeric key. Setting a
 * variable also reports it to the music code. Variables come from a fixed pool and stay until
 * SndVarDestroyAll, while callbacks are on the heap and can be removed one at a time.
 */
#include <new>

#include "base/rtl/hash.h"
#include "base/rtl/pool.h"
#include "engine/sound/sndmain.h"
#include "engine/sound/sndmusicint.h"
#include "engine/sound/sndvarint.h"

namespace {

struct KeyValue {
    THashKeyIdent key;
    THashLink link;
    unsigned value;
};

struct Callback {
    THashKeyIdent key;
    THashLink link;
    FSndCallback fn;
    void* user;
};

CFixedPool s_variablePool;
HASHTABLE_DECLARE(KeyValue, THashKeyIdent, link) s_variables;
HASHTABLE_DECLARE(Callback, THashKeyIdent, link) s_callbacks;
unsigned s_variableCount;

}  // namespace

unsigned SndSetVariable(unsigned key, unsigned value) {
    KeyValue* variable = s_variables.Find(THashKeyIdent(key));
    if (!variable) {
        variable = new (s_variablePool.Alloc(sizeof(KeyValue), "KeyValue")) KeyValue;
        variable->key = THashKeyIdent(key);
        s_variables.Insert(variable);
        ++s_variableCount;
    }
    variable->value = value;
    // Reported after the store, so a read of the variable from there finds the new value. It is
    // called even when the value has not changed.
    SndMusicOnVariable(key, value);
    return value;
}

// An unset variable reads as 0, the same as one set to 0; SndVarExists tells them apart.
unsigned SndGetVariable(unsigned key) {
    const KeyValue* variable = s_variables.Find(THashKeyIdent(key));
    return variable ? variable->value : 0;
}

unsigned SndGetVariableMusicState() {
    return SndGetVariable(SNDVAR_MUSIC_STATE);
}

void SndSetMusicState(unsigned state, unsigned select) {
    SndSetVariable(SNDVAR_MUSIC_STATE, state);
    SndSetVariable(SNDVAR_MUSIC_SELECT, select);
}

void SndSetMusicMood(unsigned mood) {
    SndSetVariable(SNDVAR_MUSIC_MOOD, mood);
}

void SndRegisterCallback(FSndCallback fn, unsigned key, void* user) {
    ASSERT(fn);
    Callback* callback = new Callback;
    callback->key = THashKeyIdent(key);
    callback->fn = fn;
    callback->user = user;
    // No earlier entry is looked for, so registering a key twice makes two entries, and
    // SndUnregisterCallback removes one per call.
    s_callbacks.Insert(callback);
}

void SndUnregisterCallback(unsigned key) {
    if (Callback* callback = s_callbacks.Find(THashKeyIdent(key))) {
        s_callbacks.Unlink(callback);
        delete callback;
    }
}

void SndTriggerCallback(unsigned key) {
    if (const Callback* callback = s_callbacks.Find(THashKeyIdent(key)))
        callback->fn(callback->user);
}

void SndVarDestroyAll() {
    while (Callback* callback = s_callbacks.Head()) {
        s_callbacks.Unlink(callback);
        delete callback;
    }
    while (KeyValue* variable = s_variables.Head()) {
        s_variables.Unlink(variable);
        // The variable was built by placement new in pool memory, so only its destructor runs
        // here; Destroy then frees the memory of all of them together.
        variable->~KeyValue();
    }
    s_variablePool.Destroy();
    s_variableCount = 0;
}

unsigned SndVarCount() {
    return s_variableCount;
}

bool SndVarExists(unsigned key) {
    return s_variables.Find(THashKeyIdent(key)) != nullptr;
}
