// The professions and chapters (campaigns): their texts are game content from
// the constant tables' file ("no text" until it names them); which chapter
// introduces a profession is the program's own.
#pragma once

const unsigned CHAR_PROFESSIONS = 11;  // professions 1-10; 11 also means none or any
const unsigned CHAR_PROFESSION_NONE = 0;
const unsigned CHAR_ATTRIBS = 51;  // attributes below; CHAR_ATTRIBS also means none
const unsigned TITLES = 48;        // titles below; TITLES also means none
const unsigned CONST_CHAPTERS = 6;

// The chapter that introduces a profession below CHAR_PROFESSIONS: 0 for the
// core ones, 2 for 7 and 8, 3 for 9 and 10.
unsigned ConstCharGetProfessionChapter(unsigned profession);
// Text ids of a profession below CHAR_PROFESSIONS.
unsigned ConstCharGetProfessionName(unsigned profession);
unsigned ConstCharGetProfessionDesc(unsigned profession);
unsigned ConstCharGetProfessionAbbrev(unsigned profession);

// Text ids of a chapter below CONST_CHAPTERS.
unsigned ConstChapterGetNameText(unsigned chapter);
unsigned ConstChapterGetShortText(unsigned chapter);
unsigned ConstChapterGetTitleText(unsigned chapter);
