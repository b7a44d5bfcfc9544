// The book viewer in the program against the stand-ins: the stand-in game
// server puts three books, a book with a broken page mask and a loose page
// into the backpack; a double click on a book in the inventory uses it
// (0x6b) and the server opens it. The journal, a page-turning book, opens at
// its contents; a click on the lower right corner turns to page 1, a drag of
// the right page across the spread to page 2, which is missing: its insert
// button puts the loose page in (0x6c) and the page shows; its take-out
// button takes it out again (0x6d). The contents button riffles back to the
// contents. The album, a page collection, takes its page dragged from the
// backpack. The wardens' notice shows its single page on a parchment; the
// book whose page mask names more pages than the book has is refused. The
// pictures are kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// The icons' and the art's colours (tools/contentgen/bookart.py).
const uint32_t JOURNAL = 0x6E3C1E, NOTICE = 0xF0F078, LOOSE_PAGE = 0x1E6E3C, BROKEN = 0xC878C8, ALBUM = 0xB41E5A,
               ALBUM_PAGE = 0x5AB4D2;
const uint32_t ALBUM_BACK = 0x463228, PICTURE_2 = 0x823C96;
const uint32_t LEFT = 0xE8D6AA, LEFT_BLANK = 0xDEC896, RIGHT = 0xF0E2BA, EMBLEM = 0x962828, PARCHMENT = 0xD6BE78;
const uint32_t PICTURE = 0x288C96, CONTENTS = 0x285AAA;
const uint32_t CIPHER = 0xE68214, CIPHER_PAGE = 0x14C878, OPENING = 0xC8DEEC, SPINE = 0x3C1E14;
const unsigned ICON_PIXELS = 500, ART_PIXELS = 4000;
// Left of the weapon bar at the lower right.
const unsigned WEAPON_BAR_LEFT = 1000;

// Where a colour shows: its bounding box and count.
struct Box {
    unsigned count = 0;
    float x0 = 1e9f, y0 = 1e9f, x1 = -1, y1 = -1;
    float Cx() const { return (x0 + x1) / 2; }
    float Cy() const { return (y0 + y1) / 2; }
};
struct Area {
    unsigned x0 = 0, y0 = 0, x1 = ~0u, y1 = ~0u;
};
Box BoxOf(const WindowShot& shot, uint32_t rgb, const Area& area = {}) {
    Box box;
    for (unsigned y = area.y0; y < shot.height && y < area.y1; ++y)
        for (unsigned x = area.x0; x < shot.width && x < area.x1; ++x)
            if (Near(shot.Pixel(x, y), rgb, 6)) {
                ++box.count;
                box.x0 = std::min(box.x0, (float)x);
                box.y0 = std::min(box.y0, (float)y);
                box.x1 = std::max(box.x1, (float)x);
                box.y1 = std::max(box.y1, (float)y);
            }
    return box;
}

// How far a colour runs from a point in a direction, the point included.
unsigned RunOf(const WindowShot& shot, uint32_t rgb, int x, int y, int dx, int dy) {
    unsigned n = 0;
    while (x >= 0 && y >= 0 && (unsigned)x < shot.width && (unsigned)y < shot.height &&
           Near(shot.Pixel((unsigned)x, (unsigned)y), rgb, 6)) {
        ++n;
        x += dx;
        y += dy;
    }
    return n;
}

// The game buttons' blues, in the columns of a box.
bool ButtonFace(uint32_t c) {
    const unsigned r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    return b >= 90 && b <= 165 && r <= 95 && b > r + 25 && g < b;
}
std::optional<std::pair<float, float>> ButtonIn(const WindowShot& shot, const Box& area) {
    float sx = 0, sy = 0;
    unsigned n = 0;
    for (unsigned y = (unsigned)area.y0; y <= (unsigned)area.y1 && y < shot.height; ++y)
        for (unsigned x = (unsigned)area.x0; x <= (unsigned)area.x1 && x < shot.width; ++x)
            if (ButtonFace(shot.Pixel(x, y))) {
                sx += (float)x;
                sy += (float)y;
                ++n;
            }
    if (n < 200)
        return std::nullopt;
    return std::pair<float, float>(sx / (float)n, sy / (float)n);
}

using QmBooks = QmProgramTest;

}  // namespace

TEST_F(QmBooks, BooksOpenTurnAndTakePages) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_servers->BooksWorld();
    ASSERT_TRUE(WaitStep("world: books")) << m_run.Log();
    m_player->Key('I');
    ASSERT_TRUE(m_run.WaitLog("Inventory: opened, bag 0", QM_STEP_MS)) << m_run.Log();
    const WindowShot inventory = Wait("build/books-1-inventory-failed.png", [](const WindowShot& s) {
        return QmFindColour(s, JOURNAL, 0, WEAPON_BAR_LEFT).count > ICON_PIXELS &&
               QmFindColour(s, LOOSE_PAGE, 0, WEAPON_BAR_LEFT).count > ICON_PIXELS;
    });
    ASSERT_TRUE(inventory.width) << m_run.Log();
    const QmSpot journal = QmFindColour(inventory, JOURNAL, 0, WEAPON_BAR_LEFT),
                 notice = QmFindColour(inventory, NOTICE, 0, WEAPON_BAR_LEFT),
                 broken = QmFindColour(inventory, BROKEN, 0, WEAPON_BAR_LEFT),
                 album = QmFindColour(inventory, ALBUM, 0, WEAPON_BAR_LEFT),
                 albumPage = QmFindColour(inventory, ALBUM_PAGE, 0, WEAPON_BAR_LEFT);

    // The journal opens at its contents: two halves of the spread.
    m_player->DoubleClick(journal.x, journal.y);
    ASSERT_TRUE(WaitStep("world: book use")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Book: opened book 0 (type 0) of item 29441, 5 pages, mask 0x5", QM_STEP_MS)) << m_run.Log();
    const WindowShot contents = Wait("build/books-2-contents-failed.png", [](const WindowShot& s) {
        return BoxOf(s, LEFT).count > ART_PIXELS && BoxOf(s, RIGHT).count > ART_PIXELS;
    });
    ASSERT_TRUE(contents.width) << m_run.Log();
    QmSave(contents, "qm/main/tests/books/books-1-contents.png", true);
    const Box left = BoxOf(contents, LEFT), right = BoxOf(contents, RIGHT);
    // The spread: the left half's left edge to the right half's right edge (the
    // art's outer 3 columns are its brown edge), y down on the screen.
    const float x0 = left.x0 - 3, x1 = right.x1 + 3, top = std::min(left.y0, right.y0), bottom = std::max(left.y1, right.y1);
    const float unit = (x1 - x0) / 512;
    EXPECT_NEAR(right.x0 - left.x0, 256 * unit, 4 * unit);
    EXPECT_NEAR(bottom - top, 450 * unit, 4 * unit);

    // A click on the lower right corner turns to page 1.
    m_player->Click(x1 - 20 * unit, bottom - 20 * unit);
    ASSERT_TRUE(m_run.WaitLog("Book: page 1 open", QM_STEP_MS)) << m_run.Log();

    // The right page dragged across the spread: page 2 is missing, the loose page can go in.
    m_player->Drag(x1 - 60 * unit, (top + bottom) / 2, x0 + 40 * unit, (top + bottom) / 2);
    ASSERT_TRUE(m_run.WaitLog("Book: page 2 open", QM_STEP_MS)) << m_run.Log();
    const WindowShot absent = Wait("build/books-3-absent-failed.png", [](const WindowShot& s) {
        return BoxOf(s, EMBLEM).count > 2000 && BoxOf(s, LEFT_BLANK).count > ART_PIXELS;
    });
    ASSERT_TRUE(absent.width) << m_run.Log();
    QmSave(absent, "qm/main/tests/books/books-2-absent.png", true);
    Box rightHalf = BoxOf(absent, RIGHT);
    const auto insert = ButtonIn(absent, rightHalf);
    ASSERT_TRUE(insert) << m_run.Log();

    m_player->Click(insert->first, insert->second);
    ASSERT_TRUE(m_run.WaitLog("Book: page 2 put in", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: book page in")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Book: reopened book 0 (type 0) of item 29441, 5 pages, mask 0x7", QM_STEP_MS)) << m_run.Log();
    const WindowShot inserted = Wait("build/books-4-inserted-failed.png", [](const WindowShot& s) {
        return BoxOf(s, EMBLEM).count < 100 && BoxOf(s, PICTURE).count > ART_PIXELS &&
               QmFindColour(s, LOOSE_PAGE, 0, WEAPON_BAR_LEFT).count < ICON_PIXELS;
    });
    ASSERT_TRUE(inserted.width) << m_run.Log();
    QmSave(inserted, "qm/main/tests/books/books-3-inserted.png", true);

    // The take-out button at the foot of the left page: the page goes back to the backpack.
    Box foot = BoxOf(inserted, LEFT);
    foot.y0 = foot.y1 - 40 * unit;
    const auto takeOut = ButtonIn(inserted, foot);
    ASSERT_TRUE(takeOut) << m_run.Log();
    m_player->Click(takeOut->first, takeOut->second);
    ASSERT_TRUE(m_run.WaitLog("Book: page 2 taken out", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: book page out")) << m_run.Log();
    ASSERT_TRUE(Wait("build/books-5-taken-failed.png", [](const WindowShot& s) {
        return BoxOf(s, EMBLEM).count > 2000 && QmFindColour(s, LOOSE_PAGE, 0, WEAPON_BAR_LEFT).count > ICON_PIXELS;
    }).width) << m_run.Log();

    // The contents button riffles back to the contents.
    // Left of the spread, beside its top (the skill bar has the blue as well).
    const Box contentsButton = BoxOf(inserted, CONTENTS, {0, (unsigned)top, (unsigned)x0, (unsigned)(top + 100 * unit)});
    ASSERT_GT(contentsButton.count, 300u);
    m_player->Click(contentsButton.Cx(), contentsButton.Cy());
    ASSERT_TRUE(m_run.WaitLog("Book: jumping from page 2 to 0", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Book: page 0 open", QM_STEP_MS)) << m_run.Log();

    // The album, a page collection: seven slots, pages 1 and 3 in it; its loose
    // page dragged from the backpack onto the dialog goes in as page 2.
    m_player->DoubleClick(album.x, album.y);
    ASSERT_TRUE(m_run.WaitLog("Book: opened book 3 (type 2) of item 29446, 8 pages, mask 0x5", QM_STEP_MS)) << m_run.Log();
    const WindowShot grid = Wait("build/books-6-grid-failed.png", [](const WindowShot& s) {
        return BoxOf(s, ALBUM_BACK).count > ART_PIXELS && BoxOf(s, LEFT).count < 100;
    });
    ASSERT_TRUE(grid.width) << m_run.Log();
    QmSave(grid, "qm/main/tests/books/books-4-grid.png", true);
    const Box back = BoxOf(grid, ALBUM_BACK);
    const unsigned dimmed = BoxOf(grid, PICTURE_2).count;
    m_player->Drag(albumPage.x, albumPage.y, back.Cx(), back.Cy());
    ASSERT_TRUE(m_run.WaitLog("Book: page 2 put in", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: book page in")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Book: reopened book 3 (type 2) of item 29446, 8 pages, mask 0x7", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(Wait("build/books-7-grid-inserted-failed.png", [dimmed](const WindowShot& s) {
        return BoxOf(s, PICTURE_2).count > dimmed + 1000;
    }).width) << m_run.Log();

    // The notice: its page on a parchment, in place of the album.
    m_player->DoubleClick(notice.x, notice.y);
    ASSERT_TRUE(m_run.WaitLog("Book: opened book 1 (type 3) of item 29442, 2 pages, mask 0x1", QM_STEP_MS)) << m_run.Log();
    const WindowShot single = Wait("build/books-6-single-failed.png", [](const WindowShot& s) {
        return BoxOf(s, PARCHMENT).count > 10 * ART_PIXELS && BoxOf(s, RIGHT).count < 100;
    });
    ASSERT_TRUE(single.width) << m_run.Log();
    QmSave(single, "qm/main/tests/books/books-5-single.png", true);
    // 400 x 500 about the spread's middle (the ground below has its colour as well: across, and up
    // beside the text and below the close button).
    const int cx = (int)((x0 + x1) / 2), cy = (int)((top + bottom) / 2);
    EXPECT_NEAR((float)(RunOf(single, PARCHMENT, cx, cy, -1, 0) + RunOf(single, PARCHMENT, cx, cy, 1, 0) - 1), 400 * unit, 3);
    EXPECT_NEAR((float)RunOf(single, PARCHMENT, cx + (int)(185 * unit), cy, 0, -1), 250 * unit, 3);

    // Using the open book again closes the viewer.
    m_player->DoubleClick(notice.x, notice.y);
    ASSERT_TRUE(m_run.WaitLog("Book: closed", QM_STEP_MS)) << m_run.Log();

    // Three pages in the mask of a book of one page: refused.
    m_player->DoubleClick(broken.x, broken.y);
    ASSERT_TRUE(m_run.WaitLog("Book: item 29444 refused: its page mask 0x7 holds more pages than book 1's 2", QM_STEP_MS))
        << m_run.Log();
}

// The cipher, an opening book without pages: its contents ask for a page.
// Its page item dragged from the backpack onto the book is listed; choosing
// its entry puts it in (0x6c) and the book shows the page; its take-out
// button takes it out again (0x6d) and the contents come back.
TEST_F(QmBooks, TheOpeningBookTakesADroppedPage) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_servers->BooksWorld();
    ASSERT_TRUE(WaitStep("world: books")) << m_run.Log();
    m_player->Key('I');
    ASSERT_TRUE(m_run.WaitLog("Inventory: opened, bag 0", QM_STEP_MS)) << m_run.Log();
    const WindowShot inventory = Wait("build/books-7-inventory-failed.png", [](const WindowShot& s) {
        return QmFindColour(s, CIPHER, 0, WEAPON_BAR_LEFT).count > ICON_PIXELS &&
               QmFindColour(s, CIPHER_PAGE, 0, WEAPON_BAR_LEFT).count > ICON_PIXELS;
    });
    ASSERT_TRUE(inventory.width) << m_run.Log();
    const QmSpot cipher = QmFindColour(inventory, CIPHER, 0, WEAPON_BAR_LEFT),
                 cipherPage = QmFindColour(inventory, CIPHER_PAGE, 0, WEAPON_BAR_LEFT);

    m_player->DoubleClick(cipher.x, cipher.y);
    ASSERT_TRUE(m_run.WaitLog("Book: opened book 4 (type 1) of item 29448, 3 pages, mask 0", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Book: the contents list 0 pages", QM_STEP_MS)) << m_run.Log();
    const WindowShot contents = Wait("build/books-7-opening-failed.png", [](const WindowShot& s) {
        return BoxOf(s, OPENING).count > 10 * ART_PIXELS && BoxOf(s, SPINE).count > ART_PIXELS;
    });
    ASSERT_TRUE(contents.width) << m_run.Log();
    QmSave(contents, "qm/main/tests/books/books-7-opening.png", true);
    // The page beside the spine: the spine half the page's width, both 450 high.
    const Box page = BoxOf(contents, OPENING);
    const float unit = (page.x1 - page.x0 + 7) / 256;
    const Box spine = BoxOf(contents, SPINE, {(unsigned)(page.x0 - 200 * unit), (unsigned)page.y0, (unsigned)page.x0,
                                              (unsigned)page.y1});
    EXPECT_NEAR(spine.x1 - spine.x0 + 1, 128 * unit, 3 * unit);
    EXPECT_NEAR(page.x0 - 3 - spine.x1, 0, 3 * unit);

    m_player->Drag(cipherPage.x, cipherPage.y, page.Cx(), page.Cy());
    ASSERT_TRUE(m_run.WaitLog("Book: page item 29449 dropped", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Book: the contents list 1 pages", QM_STEP_MS)) << m_run.Log();
    // The entry is the lowest of what changed on the page (the icon and the texts above it).
    Box entry;
    const WindowShot listed = Wait("build/books-8-listed-failed.png", [&](const WindowShot& s) {
        entry = Box();
        for (unsigned y = (unsigned)page.y0; y < (unsigned)page.y1; ++y)
            for (unsigned x = (unsigned)page.x0; x < (unsigned)page.x1; ++x)
                if (s.Pixel(x, y) != contents.Pixel(x, y)) {
                    ++entry.count;
                    entry.y1 = std::max(entry.y1, (float)y);
                }
        return entry.count > 500;
    });
    ASSERT_TRUE(listed.width) << m_run.Log();
    QmSave(listed, "qm/main/tests/books/books-8-listed.png", true);

    m_player->Click(page.x0 + 30 * unit, entry.y1 - 4 * unit);
    ASSERT_TRUE(m_run.WaitLog("Book: page 1 put in", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: book page in")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Book: reopened book 4 (type 1) of item 29448, 3 pages, mask 0x1", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Book: page 1 shown", QM_STEP_MS)) << m_run.Log();
    Box foot = page;
    foot.y0 = foot.y1 - 40 * unit;
    std::optional<std::pair<float, float>> takeOut;
    const WindowShot shown = Wait("build/books-9-page-failed.png", [&](const WindowShot& s) {
        takeOut = ButtonIn(s, foot);
        return takeOut && QmFindColour(s, CIPHER_PAGE, 0, WEAPON_BAR_LEFT).count < ICON_PIXELS;
    });
    ASSERT_TRUE(shown.width) << m_run.Log();
    QmSave(shown, "qm/main/tests/books/books-9-page.png", true);

    m_player->Click(takeOut->first, takeOut->second);
    ASSERT_TRUE(m_run.WaitLog("Book: page 1 taken out", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: book page out")) << m_run.Log();
    // The contents again, without the take-out button.
    ASSERT_TRUE(Wait("build/books-9-taken-failed.png", [&](const WindowShot& s) {
        return BoxOf(s, OPENING).count > 10 * ART_PIXELS && !ButtonIn(s, foot);
    }).width) << m_run.Log();
}

namespace {

// The credits' lines: near white, unlike the world behind them.
bool White(uint32_t c) {
    const unsigned r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    return r > 220 && g > 220 && b > 220;
}
unsigned WhiteIn(const WindowShot& shot, unsigned x0, unsigned x1, unsigned y0, unsigned y1) {
    unsigned n = 0;
    for (unsigned y = y0; y < y1 && y < shot.height; ++y)
        for (unsigned x = x0; x < x1 && x < shot.width; ++x)
            n += White(shot.Pixel(x, y));
    return n;
}
// The middle of the view, clear of the minimap, the chat and the HUD's rows.
const unsigned MIDDLE_X0 = 440, MIDDLE_X1 = 840, MIDDLE_Y0 = 200, MIDDLE_Y1 = 880;

}  // namespace

// The credits of chapter 2 roll up over the game view when the server says
// they are due: its two categories' lines come up from the lower edge.
TEST_F(QmBooks, CreditsRoll) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    const WindowShot before = QmCapture(m_window);
    ASSERT_TRUE(before.width);
    const unsigned white = WhiteIn(before, MIDDLE_X0, MIDDLE_X1, MIDDLE_Y0, MIDDLE_Y1);
    m_servers->CreditsWorld();
    ASSERT_TRUE(WaitStep("world: credits")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Credits: chapter 2, 2 categories", QM_STEP_MS)) << m_run.Log();
    // The lines rise 16 units a second: the first are up in some seconds.
    WindowShot rolled;
    for (const DWORD start = GetTickCount(); GetTickCount() - start < QM_STEP_MS && !rolled.width; Sleep(200)) {
        const WindowShot shot = QmCapture(m_window);
        if (shot.width && WhiteIn(shot, MIDDLE_X0, MIDDLE_X1, MIDDLE_Y0, MIDDLE_Y1) > white + 150)
            rolled = shot;
    }
    ASSERT_TRUE(rolled.width) << m_run.Log();
    QmSave(rolled, "qm/main/tests/books/books-6-credits.png", true);
    // Still rising, 16 units a second: its highest line goes up.
    const auto highest = [](const WindowShot& shot) {
        for (unsigned y = MIDDLE_Y0; y < MIDDLE_Y1; ++y)
            if (WhiteIn(shot, MIDDLE_X0, MIDDLE_X1, y, y + 1) > 3)
                return y;
        return MIDDLE_Y1;
    };
    const unsigned first = highest(rolled);
    bool rose = false;
    for (const DWORD start = GetTickCount(); GetTickCount() - start < QM_STEP_MS && !rose; Sleep(200)) {
        const WindowShot shot = QmCapture(m_window);
        rose = shot.width && highest(shot) + 10 < first;
    }
    EXPECT_TRUE(rose) << "the roll did not rise" << m_run.Log();
}

// "/credits" in the chat opens the credits browser, whose drop list lists the
// chapters; a chapter chosen there fills its view with that chapter's credits.
TEST_F(QmBooks, TheCreditsBrowserListsTheChapters) {
    // The browser at (362, 234) from the lower left, 300 x 300: its drop list
    // along the top, the chapters' list below it when open, the view under it.
    const float DROP_LIST[2] = {512, 520}, THIRD_ROW[2] = {480, 564};
    const unsigned LIST_X0 = 420, LIST_X1 = 590, LIST_Y0 = 543, LIST_Y1 = 611;
    const unsigned VIEW_X0 = 380, VIEW_X1 = 650, VIEW_Y0 = 560, VIEW_Y1 = 770;
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_player->Key(VK_RETURN);
    m_player->Type(L"/credits");
    m_player->Key(VK_RETURN);
    // It opens on the last chapter, which has no credits here.
    ASSERT_TRUE(m_run.WaitLog("Credits: chapter 5, 0 categories", QM_STEP_MS)) << m_run.Log();
    const WindowShot empty = Wait("build/books-10-browser-failed.png", [&](const WindowShot& s) {
        return ColorIn(s, VIEW_X0, VIEW_X1, VIEW_Y0, VIEW_Y1, 0) > (VIEW_X1 - VIEW_X0) * (VIEW_Y1 - VIEW_Y0) * 9 / 10;
    });
    ASSERT_TRUE(empty.width) << m_run.Log();
    // The drop list opens on the five chapters' names: light lines on the
    // list's dark blue over the view's black.
    const uint32_t LIST_BACK = 0x10141e;
    const auto light = [](const WindowShot& s, unsigned x0, unsigned x1, unsigned y0, unsigned y1) {
        unsigned n = 0;
        for (unsigned y = y0; y < y1; ++y)
            for (unsigned x = x0; x < x1; ++x)
                n += R(s.Pixel(x, y)) > 140 && G(s.Pixel(x, y)) > 140 && B(s.Pixel(x, y)) > 140;
        return n;
    };
    EXPECT_EQ(ColorIn(empty, LIST_X0, LIST_X1, LIST_Y0, LIST_Y1, LIST_BACK), 0u);
    m_player->Click(DROP_LIST[0], DROP_LIST[1]);
    const WindowShot listed = Wait("build/books-10-chapters-failed.png", [&](const WindowShot& s) {
        return ColorIn(s, LIST_X0, LIST_X1, LIST_Y0, LIST_Y1, LIST_BACK) > (LIST_X1 - LIST_X0) * (LIST_Y1 - LIST_Y0) / 2 &&
               light(s, LIST_X0, LIST_X1, LIST_Y0, LIST_Y1) > 50;
    });
    ASSERT_TRUE(listed.width) << m_run.Log();
    QmSave(listed, "qm/main/tests/books/books-10-chapters.png", true);
    // The third row is chapter 2: its two categories, a title and names, fill the view.
    m_player->Click(THIRD_ROW[0], THIRD_ROW[1]);
    ASSERT_TRUE(m_run.WaitLog("Credits: chapter 2, 2 categories", QM_STEP_MS)) << m_run.Log();
    const WindowShot filled = Wait("build/books-11-browser-failed.png", [&](const WindowShot& s) {
        return light(s, VIEW_X0, VIEW_X1, VIEW_Y0, VIEW_Y1) > 150;
    });
    ASSERT_TRUE(filled.width) << m_run.Log();
    QmSave(filled, "qm/main/tests/books/books-11-browser.png", true);
}
