// The constant tables' file: a chunk container whose chunks feed the tables.
#include "qm/const/consttable.h"

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/services/riff.h"
#include "qm/const/constint.h"

namespace {

// A chunk lent for the call; null and 0 bytes when absent.
class CChunk {
public:
    CChunk(HRiff riff, uint32_t id) : m_riff(riff), m_id(id) {
        // Assigned in the body, after m_bytes has had its initial 0, because the call writes the
        // size through that member.
        m_data = (const uint8_t*)RiffGetChunk(riff, id, &m_bytes);
    }
    // An absent chunk was never lent, so there is nothing to release.
    ~CChunk() {
        if (m_data)
            RiffReleaseChunk(m_riff, m_id);
    }
    // A copy would release the same chunk a second time.
    CChunk(const CChunk&) = delete;
    CChunk& operator=(const CChunk&) = delete;

    HRiff m_riff;
    uint32_t m_id;
    const uint8_t* m_data;
    unsigned m_bytes = 0;
};

}  // namespace

// Checks the container's type, then hands each chunk found to its table's loader. An absent chunk
// is no failure: its loader is not called and the table keeps its present rows. The result is
// false if the container is refused or any called loader returns false.
bool ConstTablesLoadData(const void* data, unsigned bytes) {
    if (!data || RiffGetType(bytes, data) != CONST_TABLES_RIFF_TYPE) {
        LogPrintf(LOG_ERROR, "Const: The constant tables are not a container of type %u", CONST_TABLES_RIFF_TYPE);
        return false;
    }
    // Opened over the caller's bytes, which must stay in place until RiffClose; ConstTablesLoad
    // frees them only after this function returns.
    HRiff riff = RiffOpen(RIFF_OPEN_NOCOPY, bytes, data);
    if (!riff)
        return false;
    bool loaded = true;
    {
        // The font loader takes two chunks, so it stands apart from the list below. Without a
        // names chunk it is still called, with null and 0 bytes. The enclosing block ends the
        // loans before the container is closed.
        CChunk fonts(riff, CONST_CHUNK_FONTS);
        CChunk names(riff, CONST_CHUNK_FONT_NAMES);
        if (fonts.m_data)
            loaded = IConstFontLoad(fonts.m_data, fonts.m_bytes, names.m_data, names.m_bytes);
    }
    // The tables of one chunk each.
    struct Table {
        uint32_t chunk;
        // The bytes are lent only until the CChunk is destroyed, so a loader must copy what it
        // wants to keep.
        bool (*load)(const uint8_t* data, unsigned bytes);
    };
    static const Table tables[] = {
        {CONST_CHUNK_TEXT_FILES, IConstTextFilesLoad}, {CONST_CHUNK_MISSIONS, IConstMissionsLoad},
        {CONST_CHUNK_PROFESSIONS, IConstCharLoad},     {CONST_CHUNK_CHAPTERS, IConstChapterLoad},
        {CONST_CHUNK_EULA, IConstEulaLoad},             {CONST_CHUNK_STARTERS, IConstStarterLoad},
        {CONST_CHUNK_COUNTRIES, IConstCountryLoad},     {CONST_CHUNK_SKILLS, IConstSkillsLoad},
        {CONST_CHUNK_PVP_ITEMS, IConstPvpItemsLoad},   {CONST_CHUNK_PVP_UNLOCKS, IConstPvpUnlocksLoad},
        {CONST_CHUNK_GLOWS, IConstGlowLoad},           {CONST_CHUNK_MUSIC, IConstMusicLoad},
        {CONST_CHUNK_GLOWS, IConstGlowLoad},           {CONST_CHUNK_EFFECTS, IConstEffectsLoad},
        {CONST_CHUNK_AURAS, IConstAurasLoad},
        {CONST_CHUNK_NPC_MARKERS, IConstNpcMarkersLoad}, {CONST_CHUNK_ITEM_COLORS, IConstItemColorsLoad},
        {CONST_CHUNK_TEAM_COLORS, IConstTeamColorsLoad}, {CONST_CHUNK_GUILD_EMBLEMS, IConstGuildEmblemsLoad},
        {CONST_CHUNK_APPEARANCE_STYLES, IConstAppearanceStylesLoad},
        {CONST_CHUNK_APPEARANCE_COLORS, IConstAppearanceColorsLoad},
        {CONST_CHUNK_WORLD_MAP, IConstWorldMapLoad},
        {CONST_CHUNK_BOOKS, IConstBooksLoad}, {CONST_CHUNK_BOOK_PAGES, IConstBookPagesLoad},
        {CONST_CHUNK_CREDITS, IConstCreditsLoad},
    };
    for (const Table& table : tables) {
        CChunk chunk(riff, table.chunk);
        // The loader stands left of && so that it runs even after an earlier table has failed. One
        // damaged table thus does not stop the others from loading, but the result stays false.
        if (chunk.m_data)
            loaded = table.load(chunk.m_data, chunk.m_bytes) && loaded;
    }
    RiffClose(riff);
    return loaded;
}

// Opens, reads and closes the archive file around ConstTablesLoadData. False also covers a single
// refused table, in which case the tables that did load keep their new rows.
bool ConstTablesLoad() {
    unsigned error = 0;
    HFile file = FileOpenId(CONST_TABLES_FILE_ID, FILE_OPEN_READ, &error);
    bool loaded = false;
    if (file) {
        unsigned bytes = 0;
        if (const void* data = FileRead(file, &bytes)) {
            // An empty file counts as not loaded and is never parsed. The data is freed and the
            // file closed whether or not the tables load.
            loaded = bytes && ConstTablesLoadData(data, bytes);
            FileFreeData(file, data);
        }
        HandleClose(HandleToRec(file));
    }
    if (!loaded)
        LogPrintf(LOG_WARNING, "Const: No constant tables from archive file %#x; using the defaults",
                  CONST_TABLES_FILE_ID);
    return loaded;
}

// Loading does not call this. To replace one container's content with another's, call it first, or
// tables whose chunk the new container lacks keep their old rows.
void ConstTablesReset() {
    IConstFontReset();
    IConstTextFilesReset();
    IConstMissionsReset();
    IConstCharReset();
    IConstChapterReset();
    IConstEulaReset();
    IConstStarterReset();
    IConstCountryReset();
    IConstSkillsReset();
    IConstPvpReset();
    IConstGlowReset();
    IConstMusicReset();
    IConstEffectsReset();
    IConstItemColorsReset();
    IConstTeamColorsReset();
    IConstGuildEmblemsReset();
    IConstAppearanceReset();
    IConstWorldMapReset();
    IConstBooksReset();
}
