// The professions' and chapters' texts from their chunks, rows
// {u32 profession, name, description, abbreviation} and
// {u32 chapter, name, short name, title}.
#include "qm/const/constchar.h"

#include "qm/const/constint.h"

namespace {

// Two text tables, one of professions and one of chapters, are filled by their loaders and read by
// row and column. The enumerators are the column numbers, in the order of the texts in a chunk
// row, and the last one of each list is the column count that sizes its table.
enum { PROF_NAME, PROF_DESC, PROF_ABBREV, PROF_TEXTS };
enum { CHAPTER_NAME, CHAPTER_SHORT, CHAPTER_TITLE, CHAPTER_TEXTS };

TConstTexts<CHAR_PROFESSIONS, PROF_TEXTS> s_professions;
TConstTexts<CONST_CHAPTERS, CHAPTER_TEXTS> s_chapters;

// Indexed by profession: entry 6 gives chapter 0, entry 7 gives 2 and entry 10 gives 3. Loading
// and resetting the texts leave it alone.
const unsigned char s_professionChapter[CHAR_PROFESSIONS] = {0, 0, 0, 0, 0, 0, 0, 2, 2, 3, 3};

}  // namespace

unsigned ConstCharGetProfessionChapter(unsigned profession) {
    // CHAR_PROFESSIONS itself, which elsewhere means none or any, is refused here too.
    ASSERT(profession < CHAR_PROFESSIONS);
    return s_professionChapter[profession];
}

unsigned ConstCharGetProfessionName(unsigned profession) {
    return s_professions.Get(profession, PROF_NAME);
}

unsigned ConstCharGetProfessionDesc(unsigned profession) {
    return s_professions.Get(profession, PROF_DESC);
}

unsigned ConstCharGetProfessionAbbrev(unsigned profession) {
    return s_professions.Get(profession, PROF_ABBREV);
}

unsigned ConstChapterGetNameText(unsigned chapter) {
    return s_chapters.Get(chapter, CHAPTER_NAME);
}

unsigned ConstChapterGetShortText(unsigned chapter) {
    return s_chapters.Get(chapter, CHAPTER_SHORT);
}

unsigned ConstChapterGetTitleText(unsigned chapter) {
    return s_chapters.Get(chapter, CHAPTER_TITLE);
}

bool IConstCharLoad(const uint8_t* data, unsigned bytes) {
    return s_professions.Load(data, bytes, "profession");
}

void IConstCharReset() {
    s_professions.Reset();
}

bool IConstChapterLoad(const uint8_t* data, unsigned bytes) {
    return s_chapters.Load(data, bytes, "chapter");
}

void IConstChapterReset() {
    s_chapters.Reset();
}
