// Languages by number: 0-10 as the locale reports them (English, Korean,
// French, German, Italian, Spanish, Traditional Chinese, Simplified Chinese,
// Japanese, Polish, Russian) and 17; the client has texts in all of them and
// voice-over in 0-5 and 7.
#pragma once

const unsigned LANGUAGES = 18;  // doubles as "none"

bool LangIsAudioLanguage(unsigned language);
// The language when it has voice-over, else the user's system language when
// that has, else English.
unsigned LangGetValidAudioLanguage(unsigned language);

// The text id of a language's name (0-10); a language without a name text
// gives none (0).
const unsigned LANG_NAME_TEXT_FIRST = 68170;
unsigned LangGetNameTextId(unsigned language);
