// Languages by number: the text languages 0-10 and 17 the client has texts
// for, of which 0-5 and 7 also have voice-over.
#pragma once

// 0-10 as the locale reports them (English, Korean, French, German, Italian,
// Spanish, Traditional Chinese, Simplified Chinese, Japanese, Polish, Russian).
const unsigned LANGUAGES = 18;  // doubles as "none"

bool LangIsAudioLanguage(unsigned language);
// The language when it has voice-over, else the user's system language when
// that has, else English.
unsigned LangGetValidAudioLanguage(unsigned language);
