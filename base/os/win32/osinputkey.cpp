// Key numbers by physical key position, key states and key characters.
#include <windows.h>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/osinput.h"

namespace {

// Keys whose message has the extended-key bit (bit 24 of lParam).
const unsigned VK_EXTENDED = 0x80000000;

struct KeyRow {
    unsigned vKey;
    unsigned key;
};

const unsigned KEY_ROWS = 111;

// Both copies of the table are sorted at compile time.
struct KeyTable {
    KeyRow rows[KEY_ROWS];
};

constexpr KeyTable MakeKeyTable() {
    KeyTable table{};
    unsigned n = 0;
    for (unsigned c = 'A'; c <= 'Z'; ++c)
        table.rows[n++] = {c, c};
    for (unsigned c = '0'; c <= '9'; ++c)
        table.rows[n++] = {c, c};
    for (unsigned i = 0; i < 12; ++i)
        table.rows[n++] = {VK_F1 + i, 0x20 + i};
    for (unsigned i = 0; i < 10; ++i)
        table.rows[n++] = {VK_NUMPAD0 + i, 0x5F + i};
    const KeyRow singles[] = {
        {VK_MENU, 0x00}, {VK_CONTROL, 0x01}, {VK_SHIFT, 0x02},
        {VK_OEM_7, 0x03}, {VK_OEM_5, 0x04}, {VK_CAPITAL, 0x05},
        {VK_OEM_COMMA, 0x06}, {VK_OEM_MINUS, 0x07}, {VK_OEM_PLUS, 0x08},
        {VK_ESCAPE, 0x09}, {VK_OEM_4, 0x0A}, {VK_EXTENDED | VK_NUMLOCK, 0x0B},
        {VK_OEM_PERIOD, 0x0C}, {VK_OEM_6, 0x0D}, {VK_OEM_1, 0x0E},
        {VK_OEM_2, 0x0F}, {VK_OEM_3, 0x11}, {VK_BACK, 0x12},
        {VK_EXTENDED | VK_DELETE, 0x13}, {VK_RETURN, 0x14}, {VK_SPACE, 0x15},
        {VK_TAB, 0x16}, {VK_EXTENDED | VK_END, 0x17}, {VK_EXTENDED | VK_HOME, 0x18},
        {VK_EXTENDED | VK_INSERT, 0x19}, {VK_EXTENDED | VK_NEXT, 0x1A}, {VK_EXTENDED | VK_PRIOR, 0x1B},
        {VK_EXTENDED | VK_DOWN, 0x1C}, {VK_EXTENDED | VK_LEFT, 0x1D}, {VK_EXTENDED | VK_RIGHT, 0x1E},
        {VK_EXTENDED | VK_UP, 0x1F}, {VK_ADD, 0x5B}, {VK_DECIMAL, 0x5C},
        {VK_DELETE, 0x5C}, {VK_DIVIDE, 0x5D}, {VK_EXTENDED | VK_OEM_2, 0x5D},
        {VK_MULTIPLY, 0x5E}, {VK_INSERT, 0x5F}, {VK_END, 0x60},
        {VK_DOWN, 0x61}, {VK_NEXT, 0x62}, {VK_LEFT, 0x63},
        {VK_CLEAR, 0x64}, {VK_RIGHT, 0x65}, {VK_HOME, 0x66},
        {VK_UP, 0x67}, {VK_PRIOR, 0x68}, {VK_EXTENDED | VK_RETURN, 0x69},
        {VK_SUBTRACT, 0x6A}, {VK_KANA, 0x70}, {VK_KANJI, 0x71},
        {VK_EXTENDED | VK_MENU, 0x72}, {VK_EXTENDED | VK_CONTROL, 0x73},
    };
    for (const KeyRow& row : singles)
        table.rows[n++] = row;
    if (n != KEY_ROWS)
        throw "key table size";
    return table;
}

// Stable insertion sort: among rows with the same key number the table's
// order decides which one a lookup by key number finds first.
constexpr KeyTable SortKeyTable(KeyTable table, bool byKey) {
    for (unsigned i = 1; i < KEY_ROWS; ++i) {
        KeyRow row = table.rows[i];
        unsigned sortKey = byKey ? row.key : row.vKey;
        unsigned j = i;
        for (; j > 0 && (byKey ? table.rows[j - 1].key : table.rows[j - 1].vKey) > sortKey; --j)
            table.rows[j] = table.rows[j - 1];
        table.rows[j] = row;
    }
    return table;
}

constexpr KeyTable s_byVKey = SortKeyTable(MakeKeyTable(), false);
constexpr KeyTable s_byKey = SortKeyTable(MakeKeyTable(), true);

constexpr bool TableIsValid() {
    for (unsigned i = 0; i < KEY_ROWS; ++i) {
        if (i && s_byVKey.rows[i - 1].vKey >= s_byVKey.rows[i].vKey)
            return false;  // a virtual key maps to one key number
        if (s_byKey.rows[i].key >= OS_KEY_UNKNOWN || s_byKey.rows[i].key == OS_KEY_PRINT_SCREEN)
            return false;
    }
    return true;
}
static_assert(TableIsValid());

// First row whose sort word is not below value.
const KeyRow* LowerBound(const KeyTable& table, unsigned value, bool byKey) {
    unsigned low = 0;
    unsigned high = KEY_ROWS;
    while (low < high) {
        unsigned middle = low + (high - low) / 2;
        unsigned word = byKey ? table.rows[middle].key : table.rows[middle].vKey;
        if (word < value)
            low = middle + 1;
        else
            high = middle;
    }
    return table.rows + low;
}

HKL s_usLayout;

HKL UsLayout() {
    if (!s_usLayout)
        s_usLayout = LoadKeyboardLayoutW(L"00000409", KLF_NOTELLSHELL);
    return s_usLayout;
}

struct HotKey {
    unsigned vKey;
    bool control;
    bool shift;
};

const HotKey s_imeHotKeys[] = {
    {VK_BACK, true, false}, {'8', true, false}, {'Y', true, false}, {VK_SPACE, true, false},
    {VK_DELETE, true, false}, {VK_APPS, false, false}, {VK_F2, false, false}, {VK_F3, false, false},
    {VK_F4, false, false}, {VK_F5, false, false}, {VK_F6, false, true}, {VK_F7, true, false},
    {VK_F7, false, true}, {VK_F8, false, true}, {VK_F9, true, false}, {VK_F10, true, false},
    {VK_F10, true, true}, {VK_F11, true, false}, {VK_F12, true, false},
};

void PressKey(BYTE vKey) {
    keybd_event(vKey, 0, 0, 0);
    keybd_event(vKey, 0, KEYEVENTF_KEYUP, 0);
}

}  // namespace

unsigned OsInputGetKeyNumber(WPARAM wParam, LPARAM lParam) {
    if (wParam == VK_SNAPSHOT)
        return OS_KEY_PRINT_SCREEN;
    unsigned scanCode = ((unsigned)lParam >> 16) & 0xFF;
    unsigned vKey = MapVirtualKeyExW(scanCode, MAPVK_VSC_TO_VK, UsLayout());
    ASSERT(!(vKey & VK_EXTENDED));
    if (lParam & (1 << 24))
        vKey |= VK_EXTENDED;
    const KeyRow* row = LowerBound(s_byVKey, vKey, false);
    if (row == s_byVKey.rows + KEY_ROWS || row->vKey != vKey)
        return OS_KEY_UNKNOWN;
    return row->key;
}

wchar_t OsInputGetKeyChar(unsigned key) {
    const KeyRow* row = LowerBound(s_byKey, key, true);
    if (row == s_byKey.rows + KEY_ROWS || row->key != key)
        return 0;
    HKL layout = GetKeyboardLayout(0);
    unsigned scanCode = MapVirtualKeyExW(row->vKey & ~VK_EXTENDED, MAPVK_VK_TO_VSC, UsLayout());
    unsigned vKey = MapVirtualKeyExW(scanCode, MAPVK_VSC_TO_VK, layout);
    // Dead keys carry bit 31; the character is in the low word either way.
    return (wchar_t)(MapVirtualKeyExW(vKey, MAPVK_VK_TO_CHAR, layout) & 0xFFFF);
}

bool OsInputIsImeHotKey(unsigned vKey, bool control, bool shift) {
    for (const HotKey& hotKey : s_imeHotKeys) {
        if (hotKey.vKey == vKey && hotKey.control == control && hotKey.shift == shift)
            return true;
    }
    return false;
}

int OsInputIsKeyPressed(unsigned key) {
    int vKey;
    switch (key) {
        case OS_KEY_ALT: vKey = VK_MENU; break;
        case OS_KEY_CONTROL: vKey = VK_CONTROL; break;
        case OS_KEY_SHIFT: vKey = VK_SHIFT; break;
        case OS_KEY_SPACE: vKey = VK_SPACE; break;
        case OS_KEY_RIGHT: vKey = VK_RIGHT; break;
        default: ASSERT_SWITCH_UNREACHED(key);
    }
    return GetAsyncKeyState(vKey) < 0;
}

int OsInputIsShiftDown(unsigned key) {
    switch (key) {
        case OS_KEY_SHIFT: return GetKeyState(VK_SHIFT) < 0;
        default: ASSERT_SWITCH_UNREACHED(key);
    }
}

int OsInputIsCapsLockOn(unsigned key) {
    switch (key) {
        case OS_KEY_CAPS_LOCK: return GetKeyState(VK_CAPITAL) & 1;
        default: ASSERT_SWITCH_UNREACHED(key);
    }
}

void OsInputImeNextPage() {
    PressKey(VK_NEXT);
}

void OsInputImePrevPage() {
    PressKey(VK_PRIOR);
}
