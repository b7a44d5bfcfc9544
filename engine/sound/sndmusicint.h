// The music's share of the sound system's frame, volumes and teardown.
#pragma once

void SndMusicUpdate();
// The music type's volume changed (or every volume: SND_NUM_TYPES).
void SndMusicUpdateTypeVolume(unsigned type);
void SndMusicDestroyAll();
// Every sound variable set passes here: the music state and mood go to the add-on.
void SndMusicOnVariable(unsigned key, unsigned value);
