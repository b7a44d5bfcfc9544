// The sound data cache: one entry per sound file and buffer variant (2D or
// 3D, with or without pan and pitch control). An entry opens its file, waits
// while it downloads, has the decode thread turn it into one master device
// sound (or streams it per instance when it is long), and lends each playing
// instance a copy. Entries without instances wait on a least-recently-used
// list and are evicted while the cached bytes are at or above a budget
// chosen from the installed memory. Game thread only.
#pragma once

#include <cstdint>

#include "engine/sound/sndsoundint.h"

void SndCacheInit();
// The data path of every play request.
void SndCacheCreateSound(const wchar_t name[], CSoundHandle* handle, SndInfo&& info);
void SndCacheUpdatePending();
void SndCacheTrim();
// Drops every entry but the scripts: their device sounds belonged to the device being replaced.
void SndCacheFlushDevice();
unsigned SndCacheGetScriptBytes();
void SndCacheShutdown();

unsigned SndCacheGetBytes();
unsigned SndCacheGetBudget();
