// What the music offers tests.
#pragma once

// Pieces alive, the current one first: its state, 0 open .. 4 finished.
unsigned SndMusicTestCount();
int SndMusicTestState();
const wchar_t* SndMusicTestName();  // of the current piece, or null
unsigned SndMusicTestFadeMs();
