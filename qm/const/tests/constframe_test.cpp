// The font table and the text styles as the UI registers them with the frame
// system at start-up: every present font record, every style.
#include <gtest/gtest.h>

#include "engine/frame/frmtext.h"
#include "qm/const/constfont.h"
#include "qm/const/consttable.h"
#include "qm/const/consttext.h"

namespace {

void RegisterFonts() {
    const ConstFontTableData& table = ConstFontTable();
    FrameCharRange ranges[CONST_FONT_FILES];
    for (unsigned i = 0; i < CONST_FONT_FILES; ++i)
        ranges[i] = {table.ranges[i].first, table.ranges[i].last};
    for (const ConstFontRecord& record : table.records) {
        // A height of 0 marks an empty slot in the table, which must not reach the frame system as
        // a font.
        if (!record.height)
            continue;
        // One non-empty name is enough: the record then passes the full CONST_FONT_FILES count,
        // even if its other names are empty. A record with no names passes 0.
        bool named = false;
        for (const wchar_t* name : record.fileNames)
            named |= *name != 0;
        FrameFontRegister(record.language, record.step, record.size, record.flags, {record.width, record.height},
                          named ? CONST_FONT_FILES : 0, record.fileNames, ranges);
    }
}

void RegisterStyles() {
    for (unsigned style = 0; style < CONST_TEXT_STYLES; ++style) {
        const ConstTextStyle& s = ConstTextStyleGet(style);
        // Packs the colour with alpha fixed at 0xFF above red, green and blue: red 0x12, green
        // 0x34, blue 0x56 give 0xFF123456.
        FrameSetTextStyleData(style, s.font, s.flags, 0xFF000000 | s.red << 16 | s.green << 8 | s.blue, s.tag);
    }
}

}  // namespace

TEST(ConstFrame, TheDefaultTablesServeTheFrameSystem) {
    // Drops tables an earlier test in the same process may have loaded, so the defaults are what
    // gets registered below.
    ConstTablesReset();
    FrameCoreStart(1024, 768);
    RegisterFonts();
    RegisterStyles();
    EXPECT_EQ(FrameGetFontScale(), 1.0f);
    EXPECT_EQ(FrameFindTextStyle(L"bannersub"), 9);
    EXPECT_EQ(FrameFindTextStyle(L"Header2"), 8);
    FrameId frame = FrameCreate(0, 0, 1, FrameDefProc, 0);
    // Indexed by style number, so the entries must stay in style order: styles 8 and 9, found by
    // name above, expect 16 and 24.
    const float heights[CONST_TEXT_STYLES] = {12, 12, 12, 12, 12, 12, 12, 14, 16, 24, 52, 16, 12, 14, 16};
    for (unsigned style = 0; style < CONST_TEXT_STYLES; ++style) {
        FrameSetTextStyle(frame, style);
        EXPECT_EQ(FrameGetFontHeight(frame), heights[style]) << style;
    }
    FrameCoreStop();
}
