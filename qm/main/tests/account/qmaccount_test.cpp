// The login's further steps in the program against the stand-ins, as a
// player walks them: each branch the services ask for is reached and its
// picture kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"
#include "tools/standin/servers/siroad.h"
#include "tools/standin/servers/siroadrun.h"

namespace {

const float ACCOUNT[2] = {640, 404};
const float PASSWORD[2] = {700, 480};
const float LOGIN[2] = {659, 642};

const uint32_t BORDER_COLOR = 0x687890;  // the stand-in art's dialog border

// A dialog's border, found along the window's middle row and column: its
// outer edges, or nothing.
struct Box {
    unsigned x0, y0, x1, y1;
    bool operator!=(const Box& b) const { return x0 != b.x0 || y0 != b.y0 || x1 != b.x1 || y1 != b.y1; }
};
std::optional<Box> DialogIn(const WindowShot& shot, unsigned row = 500, unsigned column = 640) {
    if (!shot.width)
        return std::nullopt;
    Box box = {0, 0, 0, 0};
    bool left = false, top = false;
    for (unsigned x = 0; x < shot.width; ++x)
        if (NearAt(shot, x, row, BORDER_COLOR)) {
            if (!left)
                box.x0 = x, left = true;
            box.x1 = x + 1;
        }
    for (unsigned y = 0; y < shot.height; ++y)
        if (NearAt(shot, column, y, BORDER_COLOR)) {
            if (!top)
                box.y0 = y, top = true;
            box.y1 = y + 1;
        }
    if (!left || !top || box.x1 - box.x0 < 100 || box.y1 - box.y0 < 100)
        return std::nullopt;
    return box;
}

// The lines of text (and captions) inside a dialog from the top down: each
// its middle row and the spans of its bright pixels, left to right.
struct Line {
    unsigned y;
    std::vector<std::pair<unsigned, unsigned>> spans;
};
bool Bright(uint32_t c) {
    return (c >> 16 & 255) > 160 || (c >> 8 & 255) > 160 || (c & 255) > 160;
}
std::vector<Line> LinesIn(const WindowShot& shot, const Box& box) {
    std::vector<Line> lines;
    const unsigned inset = 8, gap = 24, MIN_TEXT_ROWS = 3, EDGE_ROWS = 2, MIN_SPAN = 4;
    unsigned first = 0;
    bool in = false;
    for (unsigned y = box.y0 + inset; y <= box.y1 - inset; ++y) {
        bool bright = false;
        for (unsigned x = box.x0 + inset; x < box.x1 - inset && !bright && y < box.y1 - inset; ++x)
            bright = Bright(shot.Pixel(x, y));
        if (bright && !in) {
            first = y;
            in = true;
        } else if (!bright && in) {
            in = false;
            // A band of a pixel or two is a button face's lit edge, not text.
            if (y - first < MIN_TEXT_ROWS)
                continue;
            // Spans of text: a button's lit top edge and its thin side edges
            // are left out.
            Line line = {(first + y) / 2, {}};
            unsigned last = 0;
            for (unsigned x = box.x0 + inset; x < box.x1 - inset; ++x) {
                bool column = false;
                for (unsigned yy = first + EDGE_ROWS; yy < y && !column; ++yy)
                    column = Bright(shot.Pixel(x, yy));
                if (!column)
                    continue;
                if (line.spans.empty() || x > last + gap) {
                    if (!line.spans.empty() && line.spans.back().second - line.spans.back().first < MIN_SPAN)
                        line.spans.pop_back();
                    line.spans.push_back({x, x + 1});
                }
                line.spans.back().second = x + 1;
                last = x;
            }
            if (!line.spans.empty() && line.spans.back().second - line.spans.back().first < MIN_SPAN)
                line.spans.pop_back();
            if (!line.spans.empty())
                lines.push_back(line);
        }
    }
    return lines;
}

// A picture once a dialog stands still across the row (a field's caret may
// still blink: the whole picture never settles while one has the focus).
WindowShot Settled(HWND window, unsigned row = 500) {
    return WaitForPicture(window, [row](const WindowShot& shot) { return DialogIn(shot, row); });
}

class QmAccount : public QmProgramTest {
protected:
    // The login typed into the fields as a player types it, once the login
    // dialog stands drawn: a dialog that went before it may still be going.
    void LogIn(const wchar_t account[]) {
        ASSERT_TRUE(Settled(m_window).width) << m_run.Log();
        m_player->Click(ACCOUNT[0], ACCOUNT[1]);
        m_player->Key(VK_END);
        for (unsigned i = 0; i < 40; ++i)
            m_player->Key(VK_BACK);
        m_player->Type(account);
        m_player->Click(PASSWORD[0], PASSWORD[1]);
        m_player->Type(L"secret");
        m_player->Click(LOGIN[0], LOGIN[1]);
    }
    // The step's dialog at rest; with lines, once its texts have all come
    // (a text is decoded a moment after its dialog stands, later under load).
    WindowShot Step(const char logLine[], const char picture[], size_t lines = 0) {
        if (!m_run.WaitLog(logLine, QM_STEP_MS)) {
            QmSave(QmCapture(m_window), (std::string("build/failed-") + picture).c_str());
            ADD_FAILURE() << "no \"" << logLine << "\", the window in build/failed-" << picture << "\n" << m_run.Log();
        }
        const WindowShot shot = WaitForPicture(m_window, [lines](const WindowShot& shot) {
            const std::optional<Box> box = DialogIn(shot);
            return box && (!lines || LinesIn(shot, *box).size() == lines) ? box : std::nullopt;
        });
        QmSave(shot, (std::string("qm/main/tests/account/") + picture).c_str());
        return shot;
    }

    // The dialog in the box has gone; another (the login dialog) stands.
    bool Away(const Box& gone) {
        return WaitForPicture(m_window, [&](const WindowShot& shot) {
                   const std::optional<Box> now = DialogIn(shot);
                   return now && *now != gone ? now : std::nullopt;
               }).width != 0;
    }
};

}  // namespace

TEST_F(QmAccount, LoginSteps) {
    // Beside the login dialog the message of the day: its heading, the two
    // sections of the server's file for this client (region 1, English;
    // three others are for other clients or name an unknown token), then the
    // season's and the two weeks' announcements, the first entry open.
    ASSERT_TRUE(m_run.WaitLog("MotD: 5 entries", QM_STEP_MS)) << m_run.Log();
    const Box motd = {0, 300, 420, 800};
    const WindowShot login = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<size_t> {
        const size_t lines = shot.width ? LinesIn(shot, motd).size() : 0;
        return lines >= 7 ? std::optional(lines) : std::nullopt;
    });
    ASSERT_TRUE(login.width) << m_run.Log();
    QmSave(login, "qm/main/tests/account/account-0-motd.png");
    const std::vector<Line> announcements = LinesIn(login, motd);
    // The heading, then the entries indented under it (their headers, their
    // links' underlines, the open one's body).
    for (unsigned i = 1; i < announcements.size(); ++i)
        EXPECT_LT(announcements[0].spans[0].first + 10, announcements[i].spans[0].first) << i;
    EXPECT_NE(m_run.Log().find("Unknown flag token 'LangKlingon' in MotD file"), std::string::npos);

    // Two game accounts: the choice, the second listed first by name and
    // the one the library named first selected. Cancel goes back to the login.
    LogIn(L"two@example.com");
    const WindowShot choose = Step("Login: step ChooseAccount", "account-1-choose.png");
    const std::optional<Box> chooser = DialogIn(choose);
    ASSERT_TRUE(chooser) << m_run.Log();
    EXPECT_TRUE(Dark(choose.Pixel(chooser->x0 - 6, 500)));
    m_player->Click((float)chooser->x0 + 183, (float)chooser->y1 - 42);
    ASSERT_TRUE(Away(*chooser)) << m_run.Log();

    // The address refused: the validation error; its first line changes the
    // address, which the services take; the login dialog is back with a box
    // that names the old address and the new.
    LogIn(L"unvalidated@example.com");
    const WindowShot refused = Step("Login: step ValidationError", "account-3-validation.png", 5);
    const std::optional<Box> validation = DialogIn(refused);
    ASSERT_TRUE(validation) << m_run.Log();
    const std::vector<Line> lines = LinesIn(refused, *validation);
    ASSERT_EQ(lines.size(), 5u) << "the title, three links, the cancel button";
    EXPECT_GT(lines[4].spans[0].first, (validation->x0 + validation->x1) / 2) << "cancel at the right";
    m_player->Click((float)lines[1].spans[0].first + 4, (float)lines[1].y);
    const WindowShot change = Step("Login: step Rename", "account-4-change-email.png", 5);
    const std::optional<Box> changer = DialogIn(change);
    ASSERT_TRUE(changer) << m_run.Log();
    const std::vector<Line> fields = LinesIn(change, *changer);
    ASSERT_EQ(fields.size(), 5u) << "the title, three labels, the buttons";
    const float editX = (float)changer->x0 + 200;
    m_player->Click(editX, (float)fields[1].y);
    m_player->Type(L"fresh@example.com");
    m_player->Click(editX, (float)fields[2].y);
    m_player->Type(L"fresh@example.com");
    m_player->Click(editX, (float)fields[3].y);
    m_player->Type(L"secret");
    // All three filled: Submit is no longer greyed, beside Cancel.
    const WindowShot filled = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<size_t> {
        const std::vector<Line> now = LinesIn(shot, *changer);
        return now.size() == 5 && now[4].spans.size() == 2 ? std::optional(now[4].spans.size()) : std::nullopt;
    });
    if (!filled.width)
        QmSave(QmCapture(m_window), "build/account-filled-failed.png");
    ASSERT_TRUE(filled.width);
    const Line submit = LinesIn(filled, *changer)[4];
    m_player->Click((float)(submit.spans[0].first + submit.spans[0].second) / 2, (float)submit.y);
    ASSERT_TRUE(Away(*changer)) << m_run.Log();
    const WindowShot changed = Settled(m_window);
    QmSave(changed, "qm/main/tests/account/account-5-changed.png");
    m_player->Key(VK_RETURN);

    // A second factor: its code, then the login goes on to the select screen.
    LogIn(L"second@example.com");
    const WindowShot second = Step("Login: step SecondaryAuth", "account-6-secondary.png", 5);
    const std::optional<Box> factor = DialogIn(second);
    ASSERT_TRUE(factor) << m_run.Log();
    EXPECT_TRUE(Dark(second.Pixel(factor->x0 - 6, 500)));
    const std::vector<Line> rows = LinesIn(second, *factor);
    ASSERT_EQ(rows.size(), 5u) << "three texts, the check box, the buttons";
    // The code's field lies between the label and the check box; it keeps digits only.
    m_player->Click((float)factor->x0 + 60, (float)(rows[2].y + rows[3].y) / 2);
    m_player->Type(L"2a4 680");
    const WindowShot typed = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<size_t> {
        const std::vector<Line> now = LinesIn(shot, *factor);
        return now.size() == 6 ? std::optional(now.size()) : std::nullopt;
    });
    ASSERT_TRUE(typed.width) << "the code shows in its field";
    QmSave(typed, "qm/main/tests/account/account-6-secondary.png");
    const Line& buttons = rows.back();
    ASSERT_EQ(buttons.spans.size(), 2u);
    m_player->Click((float)(buttons.spans[0].first + buttons.spans[0].second) / 2, (float)buttons.y);
    ASSERT_TRUE(m_run.WaitLog("OnAccountLogin err=0", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("CharSelect: 3 characters in 3 slots", QM_STEP_MS)) << m_run.Log();
    std::vector<std::string> steps = m_servers->Steps();
    steps.resize(3);
    EXPECT_EQ(steps, (std::vector<std::string>{"login", "change e-mail fresh@example.com", "login"}));
}

// The validation mail came back: sent again, the box says so, and once it
// is confirmed the login goes on.
TEST_F(QmAccount, ValidationMailSentAgain) {
    LogIn(L"returned@example.com");
    const WindowShot returned = Step("Login: step ValidationError", "account-7-returned.png", 5);
    const std::optional<Box> validation = DialogIn(returned);
    ASSERT_TRUE(validation) << m_run.Log();
    const std::vector<Line> lines = LinesIn(returned, *validation);
    ASSERT_EQ(lines.size(), 5u);
    m_player->Click((float)lines[2].spans[0].first + 4, (float)lines[2].y);
    ASSERT_TRUE(Away(*validation)) << m_run.Log();
    const WindowShot sent = Settled(m_window);
    QmSave(sent, "qm/main/tests/account/account-8-mail-sent.png");
    m_player->Key(VK_RETURN);
    ASSERT_TRUE(m_run.WaitLog("CharSelect: 3 characters in 3 slots", QM_STEP_MS)) << m_run.Log();
    std::vector<std::string> steps = m_servers->Steps();
    steps.resize(2);
    EXPECT_EQ(steps, (std::vector<std::string>{"login", "validation mail"}));
}

// A matrix card: the three cells the server asked for (E1, E5 and I9) marked
// on the card, their codes typed into the masked field, Submit; the
// services' verdict ends the step.
bool Green(uint32_t c) {
    const int r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    return g > r + 40 && g > b + 40;
}

TEST_F(QmAccount, MatrixCardAnswered) {
    LogIn(L"matrix@example.com");
    EXPECT_TRUE(m_run.WaitLog("Login: step MatrixCard", QM_STEP_MS)) << m_run.Log();
    m_player->Type(standin::RoadMatrixAnswer().c_str());
    const WindowShot card = Settled(m_window, 300);
    QmSave(card, "qm/main/tests/account/account-9-matrix-card.png");
    const std::optional<Box> matrix = DialogIn(card, 300);
    ASSERT_TRUE(matrix) << m_run.Log();
    // The card's cells, a tenth of its 256 units (25.6 pixels) each, the
    // header row and column first; a corner of each cell, clear of its digit.
    const auto cell = [&](unsigned row, unsigned column) {
        const float pitch = 25.6f;
        return card.Pixel((unsigned)(matrix->x0 + 16 + (column + 0.2f) * pitch),
                          (unsigned)(matrix->y0 + 55 + (row - 0.3f) * pitch));
    };
    for (const unsigned index : standin::ROAD_MATRIX_CELLS)
        EXPECT_TRUE(Green(cell(index / 9 + 1, index % 9 + 1))) << "cell " << index << " asked for";
    for (const unsigned index : {0u, 13u, 79u})
        EXPECT_FALSE(Green(cell(index / 9 + 1, index % 9 + 1))) << "cell " << index << " not asked for";
    // Below the card: the buttons, the keypad's rows, the field, the instructions.
    const Box below = {matrix->x0, (unsigned)(matrix->y0 + 55 + 9.6f * 25.6f), matrix->x1, matrix->y1};
    const std::vector<Line> lines = LinesIn(card, below);
    ASSERT_GE(lines.size(), 6u);
    // (Each button's lit face may show as more than one bright span.)
    const Line& buttons = lines[0];
    ASSERT_GE(buttons.spans.size(), 2u);
    EXPECT_GT(buttons.spans.back().second, (matrix->x0 + matrix->x1) / 2) << "Cancel beside Submit";
    m_player->Click((float)(buttons.spans[0].first + buttons.spans[0].second) / 2, (float)buttons.y);
    ASSERT_TRUE(m_run.WaitLog("CharSelect: 3 characters in 3 slots", QM_STEP_MS)) << m_run.Log();
    std::vector<std::string> steps = m_servers->Steps();
    steps.resize(2);
    EXPECT_EQ(steps, (std::vector<std::string>{"login", "matrix card accepted"}));
}

// An account of territory 0 that accepted an older agreement: the
// territory's text, one line an item, then Accept; the version accepted
// (17) reaches the services and the login goes on.
TEST_F(QmAccount, AgreementAccepted) {
    LogIn(L"agreement@example.com");
    const WindowShot shot = Step("Login: step Eula", "account-10-agreement.png", 5);
    const std::optional<Box> eula = DialogIn(shot);
    ASSERT_TRUE(eula) << m_run.Log();
    const std::vector<Line> lines = LinesIn(shot, *eula);
    ASSERT_EQ(lines.size(), 5u) << "the title, the text's three lines, the buttons";
    const Line& buttons = lines.back();
    ASSERT_EQ(buttons.spans.size(), 2u) << "Accept beside Decline";
    m_player->Click((float)(buttons.spans[0].first + buttons.spans[0].second) / 2, (float)buttons.y);
    ASSERT_TRUE(m_run.WaitLog("CharSelect: 3 characters in 3 slots", QM_STEP_MS)) << m_run.Log();
    // The acceptance goes on the connection's queue: it may reach the server after the list.
    std::vector<std::string> steps;
    for (const DWORD start = GetTickCount(); GetTickCount() - start < QM_STEP_MS && steps.size() < 2; Sleep(50))
        steps = m_servers->Steps();
    steps.resize(2);
    EXPECT_EQ(steps, (std::vector<std::string>{"login", "agreement 17"}));
}

namespace {

// The account screens fill the window: a title at the top, the pages in a
// panel of 560 across its middle, the buttons in the bar along the bottom.
const Box PANEL = {352, 44, 928, 960};
const float EDIT_ACCOUNT[2] = {78, 989};     // the select screen's Account button

// The pages' background art across the band along their tops: blue as it
// is drawn, red above blue on the pages that turn its hue (the screen's
// dark face behind is neither).
unsigned ArtPixels(const WindowShot& s, bool turned) {
    const unsigned band[4] = {PANEL.x0, PANEL.y0, PANEL.x1, PANEL.y0 + 440};
    return BoxOf(band, [&](unsigned x, unsigned y) {
               const uint32_t c = s.Pixel(x, y);
               return turned ? R(c) > B(c) + 25 && R(c) > 50 : B(c) > R(c) + 25 && B(c) > 50;
           }).count;
}
const unsigned ART_SEEN = 5000, ART_NONE = 500;

class QmAccountScreen : public QmAccount {
protected:
    // The panel's lines once there are at least so many and they stand still.
    std::vector<Line> Panel(const char logLine[], const char picture[], size_t atLeast) {
        if (!m_run.WaitLog(logLine, QM_STEP_MS))
            ADD_FAILURE() << "no \"" << logLine << "\"\n" << m_run.Log();
        const WindowShot shot = WaitForPicture(m_window, [&](const WindowShot& s) -> std::optional<size_t> {
            const size_t n = s.width ? LinesIn(s, PANEL).size() : 0;
            return n >= atLeast ? std::optional(n) : std::nullopt;
        });
        if (!shot.width) {
            QmSave(QmCapture(m_window), (std::string("build/failed-") + picture).c_str());
            ADD_FAILURE() << picture << ": the panel's lines never came\n" << m_run.Log();
            return {};
        }
        QmSave(shot, (std::string("qm/main/tests/account/") + picture).c_str());
        m_shot = shot;
        return LinesIn(shot, PANEL);
    }
    WindowShot m_shot;
};

}  // namespace

// The select screen's Account button: the account page's menu for an
// account of the common kind, its Next lit once an item is chosen.
TEST_F(QmAccountScreen, AccountMenu) {
    LogIn(L"player@example.com");
    ASSERT_TRUE(m_run.WaitLog("CharSelect: 3 characters in 3 slots", QM_STEP_MS)) << m_run.Log();
    m_player->Click(EDIT_ACCOUNT[0], EDIT_ACCOUNT[1]);
    const std::vector<Line> menu = Panel("Account edit: state 15", "account-17-edit-menu.png", 4);
    ASSERT_EQ(menu.size(), 4u) << "the question, three choices";
    // Next, greyed until a choice is made, then lit.
    const Box next = {1130, 970, 1270, 1016};
    EXPECT_TRUE(LinesIn(m_shot, next).empty());
    m_player->Click((float)PANEL.x0 + 100, (float)menu[2].y);
    const WindowShot chosen = WaitForPicture(m_window, [&](const WindowShot& s) -> std::optional<size_t> {
        const size_t n = s.width ? LinesIn(s, next).size() : 0;
        return n ? std::optional(n) : std::nullopt;
    });
    ASSERT_TRUE(chosen.width) << m_run.Log();
    QmSave(chosen, "qm/main/tests/account/account-18-edit-chosen.png");
}

// An account of kind 10 opens its account page on the content list: the
// campaigns its flag words unlock, the bonuses, the counted items.
TEST_F(QmAccountScreen, AccountContent) {
    LogIn(L"content@example.com");
    ASSERT_TRUE(m_run.WaitLog("CharSelect: 3 characters in 3 slots", QM_STEP_MS)) << m_run.Log();
    m_player->Click(EDIT_ACCOUNT[0], EDIT_ACCOUNT[1]);
    ASSERT_TRUE(m_run.WaitLog("Account content: ", QM_STEP_MS)) << m_run.Log();
    const std::vector<Line> content = Panel("Account edit: state 16", "account-19-content.png", 8);
    ASSERT_GE(content.size(), 8u);
    // The banner art as it is.
    EXPECT_GT(ArtPixels(m_shot, false), ART_SEEN);
    EXPECT_LT(ArtPixels(m_shot, true), ART_NONE);
}

namespace {

const float CREATE_ACCOUNT[2] = {538, 671};  // the login dialog's "Create an account"
const float FORGOT[2] = {538, 691};          // and its "Forgot your password?" below
const float BAR_RIGHT[2] = {1200, 993};      // the bottom bar's rightmost button: Next
const Box BAR_RIGHT_BOX = {1130, 970, 1270, 1016};

}  // namespace

// The login dialog's "Create an account": the creation screen's start page,
// Next greyed until its choice is made, then the address page (whose
// making once stopped the program) with its edits typed into, a country
// chosen, the e-mail page, Create refused and then accepted; back at the
// login dialog, the password reset.
TEST_F(QmAccountScreen, AccountCreatedThenPasswordReset) {
    ASSERT_TRUE(Settled(m_window).width) << m_run.Log();
    m_player->Click(CREATE_ACCOUNT[0], CREATE_ACCOUNT[1]);
    const std::vector<Line> start = Panel("Account create: state 2", "account-20-create-start.png", 2);
    ASSERT_GE(start.size(), 2u) << "the heading, the new account's button";
    EXPECT_TRUE(LinesIn(m_shot, BAR_RIGHT_BOX).empty()) << "Next greyed until the choice";
    m_player->Click((float)start[1].spans[0].first + 10, (float)start[1].y);
    ASSERT_TRUE(m_run.WaitLog("Account create: state 2, next 3", QM_STEP_MS)) << m_run.Log();
    m_player->Click(BAR_RIGHT[0], BAR_RIGHT[1]);
    const std::vector<Line> address = Panel("Account create: state 3", "account-21-create-address.png", 9);
    ASSERT_EQ(address.size(), 9u) << "the heading, seven labels, the check";
    // The banner art, its hue turned.
    EXPECT_GT(ArtPixels(m_shot, true), ART_SEEN);
    const auto field = [&](const Line& label, const wchar_t text[]) {
        m_player->Click((float)PANEL.x0 + 300, (float)label.y + 3);
        m_player->Type(text);
    };
    field(address[1], L"Ada");
    field(address[2], L"Byron");
    field(address[3], L"1 Moor Lane");
    field(address[5], L"Oxbridge");
    field(address[6], L"12345");
    // Every edit filled, no country chosen: the address is not complete and
    // Next stays greyed; the fields show what was typed.
    const WindowShot typed = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<size_t> {
        const Box fields = {PANEL.x0 + 150, PANEL.y0, PANEL.x1, PANEL.y1};
        const size_t n = shot.width ? LinesIn(shot, fields).size() : 0;
        return n >= 5 ? std::optional(n) : std::nullopt;
    });
    ASSERT_TRUE(typed.width) << m_run.Log();
    QmSave(typed, "qm/main/tests/account/account-22-create-filled.png");
    EXPECT_TRUE(LinesIn(typed, BAR_RIGHT_BOX).empty()) << "Next greyed without a country";
    EXPECT_EQ(m_run.Log().find("Account create: state 3, next 5"), std::string::npos);

    // The country list opens below its field on a click and stays open; a
    // country chosen from it completes the address and Next lights.
    m_player->Click((float)PANEL.x0 + 300, (float)address[7].y + 3);
    const Box below = {PANEL.x0 + 150, address[7].y + 8, PANEL.x1, address[7].y + 200};
    const WindowShot open = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<size_t> {
        const size_t n = shot.width ? LinesIn(shot, below).size() : 0;
        return n >= 4 ? std::optional(n) : std::nullopt;
    });
    if (!open.width)
        QmSave(QmCapture(m_window), "build/failed-account-23-country-list.png");
    ASSERT_TRUE(open.width) << "the list stays open\n" << m_run.Log();
    QmSave(open, "qm/main/tests/account/account-23-country-list.png");
    const Line country = LinesIn(open, below)[2];
    m_player->Click((float)country.spans[0].first + 10, (float)country.y);
    ASSERT_TRUE(m_run.WaitLog("Account create: state 3, next 5", QM_STEP_MS)) << m_run.Log();
    m_player->Click(BAR_RIGHT[0], BAR_RIGHT[1]);

    // The e-mail page: the heading, its explanation, four labels and the
    // checks; Create greyed until the four agree.
    const std::vector<Line> email = Panel("Account create: state 5", "account-24-create-email.png", 6);
    ASSERT_GE(email.size(), 6u);
    // The plain art, its hue turned.
    EXPECT_GT(ArtPixels(m_shot, true), ART_SEEN);
    EXPECT_TRUE(LinesIn(m_shot, BAR_RIGHT_BOX).empty()) << "Create greyed while the fields are empty";
    const auto retype = [&](const Line& label, const wchar_t text[]) {
        m_player->Click((float)PANEL.x0 + 300, (float)label.y + 3);
        m_player->Key(VK_END);
        for (unsigned i = 0; i < 24; ++i)
            m_player->Key(VK_BACK);
        m_player->Type(text);
    };
    retype(email[2], L"taken@example.com");
    retype(email[3], L"taken@example.com");
    retype(email[4], L"secret1");
    retype(email[5], L"secret1");
    const auto created = [&](const std::string& step) {
        std::vector<std::string> steps;
        for (const DWORD start = GetTickCount(); GetTickCount() - start < QM_STEP_MS; Sleep(50)) {
            steps = m_servers->Steps();
            if (!steps.empty() && steps.back() == step)
                return true;
        }
        return false;
    };
    const auto create = [&](const char picture[], const std::string& step) {
        const WindowShot lit = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<size_t> {
            const size_t n = shot.width ? LinesIn(shot, BAR_RIGHT_BOX).size() : 0;
            return n ? std::optional(n) : std::nullopt;
        });
        ASSERT_TRUE(lit.width) << "Create lit once the page is complete\n" << m_run.Log();
        m_player->Click(BAR_RIGHT[0], BAR_RIGHT[1]);
        ASSERT_TRUE(created(step)) << m_run.Log();
        const WindowShot box = Settled(m_window);
        ASSERT_TRUE(box.width) << m_run.Log();
        QmSave(box, (std::string("qm/main/tests/account/") + picture).c_str());
    };
    // The address is taken: the services' refusal in a box; confirmed, the
    // page is editable again, and another address is taken.
    create("account-25-create-taken.png", "create account taken@example.com");
    m_player->Key(VK_RETURN);
    retype(email[2], L"ada@example.com");
    retype(email[3], L"ada@example.com");
    create("account-26-created.png", "create account ada@example.com");
    // Confirmed, the screen closes and the login dialog stands again.
    m_player->Key(VK_RETURN);
    ASSERT_TRUE(m_run.WaitLog("Account create: closed", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(Settled(m_window).width) << m_run.Log();

    // The login dialog's "Forgot your password?": the account screen's reset
    // page asks for the address; Submit, lit once it is one, sends the
    // reset, and the box says the mail went.
    m_player->Click(FORGOT[0], FORGOT[1]);
    const std::vector<Line> reset = Panel("Account edit: state 13", "account-29-reset.png", 1);
    ASSERT_GE(reset.size(), 1u) << "the page's title";
    // The banner art, turned further.
    EXPECT_GT(ArtPixels(m_shot, true), ART_SEEN);
    EXPECT_TRUE(LinesIn(m_shot, BAR_RIGHT_BOX).empty()) << "Submit greyed without an address";
    m_player->Click((float)PANEL.x0 + 200, (float)reset[0].y + 30);
    m_player->Type(L"ada@example.com");
    const WindowShot lit = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<size_t> {
        const size_t n = shot.width ? LinesIn(shot, BAR_RIGHT_BOX).size() : 0;
        return n ? std::optional(n) : std::nullopt;
    });
    ASSERT_TRUE(lit.width) << "Submit lit once the address is typed\n" << m_run.Log();
    QmSave(lit, "qm/main/tests/account/account-30-reset-typed.png");
    m_player->Click(BAR_RIGHT[0], BAR_RIGHT[1]);
    ASSERT_TRUE(created("password reset ada@example.com")) << m_run.Log();
    const WindowShot sent = Settled(m_window);
    ASSERT_TRUE(sent.width) << m_run.Log();
    QmSave(sent, "qm/main/tests/account/account-31-reset-sent.png");
    m_player->Key(VK_RETURN);
    ASSERT_TRUE(m_run.WaitLog("Account edit: closed", QM_STEP_MS)) << m_run.Log();
    EXPECT_TRUE(Settled(m_window).width) << "the login dialog again\n" << m_run.Log();
}

// A character that may play only once the password is given again: Play
// opens the re-login box over the select screen, its dialog with the
// account fixed; the password typed, Log in passes the services' login and
// the box goes.
TEST_F(QmAccount, ReauthenticatedToPlay) {
    const float FIRST_CARD[2] = {500, 869}, PLAY[2] = {452, 989};
    LogIn(L"reauth@example.com");
    ASSERT_TRUE(m_run.WaitLog("CharSelect: 3 characters in 3 slots", QM_STEP_MS)) << m_run.Log();
    m_player->Click(FIRST_CARD[0], FIRST_CARD[1]);
    m_player->Click(PLAY[0], PLAY[1]);
    const WindowShot asked = Step("Re-authentication: the remembered security name", "account-27-reauth.png", 6);
    const std::optional<Box> dialog = DialogIn(asked);
    ASSERT_TRUE(dialog) << m_run.Log();
    // The title, the account's label (its field greyed, fixed), the
    // password's, the security name's two lines, and Cancel lit beside the
    // greyed Log in.
    const std::vector<Line> lines = LinesIn(asked, *dialog);
    ASSERT_EQ(lines.size(), 6u) << m_run.Log();
    EXPECT_EQ(lines[5].spans.size(), 1u) << "Log in greyed without the password";
    EXPECT_GT(lines[5].spans[0].first, (dialog->x0 + dialog->x1) / 2) << "Cancel at the right";
    m_player->Click((float)dialog->x0 + 200, (float)lines[2].y + 23);
    m_player->Type(L"secret");
    const WindowShot typed = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<size_t> {
        const std::vector<Line> now = LinesIn(shot, *dialog);
        return now.size() >= 6 && now.back().spans.size() == 2 ? std::optional(now.size()) : std::nullopt;
    });
    ASSERT_TRUE(typed.width) << "Log in lit once the password is typed\n" << m_run.Log();
    QmSave(typed, "qm/main/tests/account/account-28-reauth-typed.png");
    const Line buttons = LinesIn(typed, *dialog).back();
    m_player->Click((float)(buttons.spans[0].first + buttons.spans[0].second) / 2, (float)buttons.y);
    ASSERT_TRUE(m_run.WaitLog("Re-authentication: result 0", QM_STEP_MS)) << m_run.Log();
    // The box has gone: the select screen stands without a dialog.
    const WindowShot back = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && !DialogIn(shot) ? std::optional(true) : std::nullopt;
    });
    ASSERT_TRUE(back.width) << m_run.Log();
    const std::vector<std::string> steps = m_servers->Steps();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "login"), 2) << "the password went to the services again";
}
