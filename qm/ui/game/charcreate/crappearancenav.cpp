// The pickers' grid: key navigation and the cells' places.
#include "base/os/win32/core/ederror.h"
#include "qm/ui/game/charcreate/crappearancepick.h"

namespace {

// Does the grid arithmetic for the pickers without touching frames or context: cells run left to
// right in rows of four from the top, with y growing upwards.
const float CELL_X = 8;
const float CELL_Y = 23;
const float PICK_MARGIN = 27;

// Rounds up, so 5 choices take 2 rows and 0 take none.
unsigned Rows(unsigned count) {
    return (count + CR_PICK_COLUMNS - 1) / CR_PICK_COLUMNS;
}

}  // namespace

int CrAppearancePickNavigate(unsigned count, unsigned cur, unsigned key) {
    if (!count)
        return -1;
    const int n = (int)count, c = (int)cur;
    int next = 0;
    switch (key) {
    case CR_KEY_DOWN:
        next = c + (int)CR_PICK_COLUMNS;
        if (next >= n)
            next = c % (int)CR_PICK_COLUMNS;
        break;
    case CR_KEY_LEFT: next = c - 1 < 0 ? n - 1 : c - 1; break;
    case CR_KEY_RIGHT: next = c + 1 >= n ? 0 : c + 1; break;
    case CR_KEY_UP:
        next = c - (int)CR_PICK_COLUMNS;
        if (next < 0) {
            // Wraps to the same column in the last row, or one row higher if that row is too
            // short: among 6 choices, 1 goes to -3 + 8 = 5, while 3 gives 7 and falls back to 3.
            next += (int)(Rows(count) * CR_PICK_COLUMNS);
            if (next >= n)
                next -= (int)CR_PICK_COLUMNS;
        }
        break;
    default: return -1;
    }
    ASSERT_TEXT(next >= 0 && next < n, "newValue >= 0 && newValue < (signed)valueCount");
    return next;
}

void CrAppearanceChoicePos(unsigned index, float pickerHeight, float* x, float* y) {
    *x = (float)(index % CR_PICK_COLUMNS) * CR_PICK_PITCH + CELL_X;
    *y = pickerHeight - (float)(index / CR_PICK_COLUMNS + 1) * CR_PICK_PITCH - CELL_Y;
}

void CrAppearancePickMeasure(unsigned count, float* width, float* height) {
    *width = CR_PICK_WIDTH;
    *height = (float)Rows(count) * CR_PICK_PITCH + PICK_MARGIN;
}
