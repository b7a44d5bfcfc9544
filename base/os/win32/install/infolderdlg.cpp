/*
 * Runs the modal folder dialog: a template built in memory, a tree of shell folders and an edit
 * field with the path. One FolderDialog holds the state; it reaches the dialog procedure as the
 * creation parameter and stays in the window's user data. The tree starts with the desktop alone
 * and loads a folder's children when it is opened. Selecting an item writes a path into the edit
 * field, and OK tests the field's text before it goes to the caller. COM is started before the
 * dialog opens and ended after WM_DESTROY has released the shell objects.
 */
#include "base/os/win32/install/infolder.h"
#include "base/os/win32/install/instring.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/osansi.h"
#include "base/os/win32/osfile.h"
#include "base/os/win32/oswindow.h"
#include "base/rtl/array.h"
#include "base/rtl/ospath.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"

static const int ID_LOCATION_LABEL = 101;
static const int ID_FOLDERS_LABEL = 102;
static const int ID_EDIT = 103;
static const int ID_TREE = 104;

// One tree item: the folder's absolute item-id list and its parent folder.
struct TreeFolder {
    LPITEMIDLIST absolute;
    IShellFolder* parent;
};

// Starts out zeroed, which Destroy and the check in WM_NOTIFY rely on when Init could not get the
// shell objects.
struct FolderDialog {
    HWND dialog;
    HWND tree;
    HWND edit;
    HFONT font;
    bool ownFont;
    wchar_t* path;  // the caller's
    unsigned chars;
    wchar_t proposal[PATH_MAX_CHARS];
    IMalloc* malloc;
    IShellFolder* desktop;
    LPITEMIDLIST network;
    TArray<TreeFolder> items;  // a tree item's parameter is its index
};

// Item-id lists are runs of records that begin with their 16-bit size; a
// size of 0 ends the list.
static unsigned IdListBytes(LPCITEMIDLIST list) {
    // The closing zero is not counted: records of 20 and 10 bytes give 30. A null list counts as
    // empty and gives 0.
    unsigned bytes = 0;
    if (list) {
        for (const uint8_t* cursor = (const uint8_t*)list; *(const USHORT*)cursor;) {
            USHORT size = *(const USHORT*)cursor;
            bytes += size;
            cursor += size;
        }
    }
    return bytes;
}

static LPCITEMIDLIST IdListLast(LPCITEMIDLIST list) {
    // The result points into the given list and lives as long as that does. With records of 20 and
    // 10 bytes it is at byte 20; an empty list gives its own end mark.
    const uint8_t* last = (const uint8_t*)list;
    for (const uint8_t* cursor = last; *(const USHORT*)cursor; cursor += *(const USHORT*)cursor)
        last = cursor;
    return (LPCITEMIDLIST)last;
}

static LPITEMIDLIST IdListJoin(IMalloc* malloc, LPCITEMIDLIST first, LPCITEMIDLIST second) {
    unsigned firstBytes = IdListBytes(first), secondBytes = IdListBytes(second);
    // One end mark serves both parts: 30 and 12 bytes need 44. The caller frees the result with
    // the same allocator.
    auto list = (uint8_t*)malloc->Alloc(firstBytes + secondBytes + sizeof(USHORT));
    if (!list)
        return nullptr;
    if (firstBytes)
        memcpy(list, first, firstBytes);
    if (secondBytes)
        memcpy(list + firstBytes, second, secondBytes);
    memset(list + firstBytes + secondBytes, 0, sizeof(USHORT));
    return (LPITEMIDLIST)list;
}

static void DisplayName(IShellFolder* folder, LPCITEMIDLIST child, wchar_t dest[], unsigned chars) {
    dest[0] = 0;
    STRRET name;
    if (FAILED(folder->GetDisplayNameOf(child, SHGDN_INFOLDER, &name)))
        return;
    // The shell chooses the form of the name: a string of its own that must be freed, an offset in
    // bytes into the child's id list, or ANSI text inside the structure.
    switch (name.uType) {
        case STRRET_WSTR:
            StrCopy(dest, name.pOleStr, chars);
            CoTaskMemFree(name.pOleStr);
            break;
        case STRRET_OFFSET:
            OsStrFromAnsi(dest, (const char*)child + name.uOffset, chars);
            break;
        case STRRET_CSTR:
            OsStrFromAnsi(dest, name.cStr, chars);
            break;
        default:
            break;
    }
}

static int IconOf(LPCITEMIDLIST absolute, UINT extra) {
    SHFILEINFOW info = {};
    // SHGFI_PIDL makes the shell read the first argument as an id list instead of a path. A failed
    // call leaves the zeroed icon index.
    UINT flags = SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | extra;
    SHGetFileInfoW((LPCWSTR)absolute, 0, &info, sizeof(info), flags);
    return info.iIcon;
}

static void InsertItem(FolderDialog* d, HTREEITEM parentItem, IShellFolder* parent, LPCITEMIDLIST parentAbsolute,
                       LPCITEMIDLIST child, bool hasChildren) {
    LPITEMIDLIST absolute = IdListJoin(d->malloc, parentAbsolute, child);
    if (!absolute)
        return;
    wchar_t name[PATH_MAX_CHARS];
    DisplayName(parent, child, name, PATH_MAX_CHARS);
    // The item keeps the parent folder beyond Expand's own Release, hence the extra reference,
    // which Destroy gives back.
    parent->AddRef();
    d->items.Add(TreeFolder{absolute, parent});

    TVINSERTSTRUCTW insert = {};
    insert.hParent = parentItem;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
    insert.item.pszText = name;
    insert.item.iImage = IconOf(absolute, 0);
    insert.item.iSelectedImage = IconOf(absolute, SHGFI_OPENICON);
    // Shows the expand button though no child is loaded yet; Expand takes it away if none turns
    // up.
    insert.item.cChildren = hasChildren ? 1 : 0;
    // The index stays valid because items are appended at the end and cleared all together in
    // Destroy.
    insert.item.lParam = d->items.Count() - 1;
    SendMessageW(d->tree, TVM_INSERTITEMW, 0, (LPARAM)&insert);
}

// File-system folders and their ancestors, not compressed or hidden, and
// no drives that may be slow or go away.
static bool IsOffered(FolderDialog* d, LPCITEMIDLIST absolute, ULONG attributes) {
    if (attributes & (SFGAO_COMPRESSED | SFGAO_HIDDEN))
        return false;
    bool folder = (attributes & (SFGAO_FOLDER | SFGAO_FILESYSTEM)) == (SFGAO_FOLDER | SFGAO_FILESYSTEM);
    if (!folder && !(attributes & SFGAO_FILESYSANCESTOR))
        return false;
    if (d->network && d->desktop->CompareIDs(0, absolute, d->network) == 0)
        return false;
    wchar_t path[MAX_PATH];
    // Matches drive roots alone: "D:\" ends at index 3, while "D:\Games" has a G there and skips
    // the drive test. A folder without a file path skips it too.
    if (SHGetPathFromIDListW(absolute, path) && path[0] && path[1] == L':' && PathIsSlash(path[2]) && !path[3]) {
        UINT type = GetDriveTypeW(path);
        if (type == DRIVE_REMOVABLE || type == DRIVE_REMOTE || type == DRIVE_CDROM)
            return false;
    }
    return true;
}

static int CALLBACK CompareItems(LPARAM first, LPARAM second, LPARAM context) {
    FolderDialog* d = (FolderDialog*)context;
    const TreeFolder& a = d->items[(unsigned)first];
    const TreeFolder& b = d->items[(unsigned)second];
    // Siblings share one parent, so that folder can compare their last records. The answer is in
    // the low 16 bits of the result, and the cast to short brings back the sign: 0xFFFF becomes
    // -1.
    HRESULT result = a.parent->CompareIDs(0, IdListLast(a.absolute), IdListLast(b.absolute));
    return (short)HRESULT_CODE(result);
}

static void Expand(FolderDialog* d, HTREEITEM item, unsigned index) {
    // A folder that already has children in the tree was loaded before; loading it again would
    // double them.
    if (SendMessageW(d->tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)item))
        return;
    LPCITEMIDLIST absolute = d->items[index].absolute;
    IShellFolder* folder = nullptr;
    // An empty list is the desktop itself, which is used directly instead of being bound. The
    // added reference lets both branches end in the same Release.
    if (!IdListBytes(absolute)) {
        folder = d->desktop;
        folder->AddRef();
    } else if (FAILED(d->desktop->BindToObject(absolute, nullptr, IID_IShellFolder, (void**)&folder)) || !folder) {
        return;
    }

    bool inserted = false;
    IEnumIDList* list = nullptr;
    if (folder->EnumObjects(d->dialog, SHCONTF_FOLDERS, &list) == S_OK && list) {
        LPITEMIDLIST child = nullptr;
        while (list->Next(1, &child, nullptr) == S_OK && child) {
            // Names the bits to ask for; the call overwrites them with the answer, so they are set
            // anew for each child.
            ULONG attributes = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR | SFGAO_HASSUBFOLDER |
                               SFGAO_COMPRESSED | SFGAO_HIDDEN;
            LPITEMIDLIST full = IdListJoin(d->malloc, d->items[index].absolute, child);
            if (full && SUCCEEDED(folder->GetAttributesOf(1, (LPCITEMIDLIST*)&child, &attributes)) &&
                IsOffered(d, full, attributes)) {
                InsertItem(d, item, folder, d->items[index].absolute, child, (attributes & SFGAO_HASSUBFOLDER) != 0);
                inserted = true;
            }
            if (full)
                d->malloc->Free(full);
            d->malloc->Free(child);
            child = nullptr;
        }
        list->Release();
    }
    folder->Release();

    if (inserted) {
        TVSORTCB sort = {item, CompareItems, (LPARAM)d};
        SendMessageW(d->tree, TVM_SORTCHILDRENCB, 0, (LPARAM)&sort);
    } else {
        TVITEMW update = {};
        update.mask = TVIF_CHILDREN;
        update.hItem = item;
        update.cChildren = 0;
        SendMessageW(d->tree, TVM_SETITEMW, 0, (LPARAM)&update);
    }
}

static void Select(FolderDialog* d, unsigned index) {
    wchar_t path[MAX_PATH];
    if (SHGetPathFromIDListW(d->items[index].absolute, path) && path[0]) {
        wchar_t proposal[PATH_MAX_CHARS];
        PathCombine(proposal, path, IInStrGetLocalizedGameName(), PATH_MAX_CHARS);
        OsSetWindowText(d->edit, proposal);
    } else {
        OsSetWindowText(d->edit, d->proposal);
    }
}

static void Init(FolderDialog* d) {
    static const int s_controls[] = {0, IDOK, IDCANCEL, ID_LOCATION_LABEL, ID_FOLDERS_LABEL};
    static const unsigned s_strings[] = {INSTALL_STR_DIALOG_CAPTION, INSTALL_STR_OK, INSTALL_STR_CANCEL,
                                         INSTALL_STR_LOCATION, INSTALL_STR_FOLDERS};
    InstallSetDialogTexts(d->dialog, 5, s_controls, s_strings);
    d->tree = GetDlgItem(d->dialog, ID_TREE);
    d->edit = GetDlgItem(d->dialog, ID_EDIT);

    d->ownFont = !OsIsWin9x();
    d->font = d->ownFont ? CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                       DEFAULT_PITCH | FF_DONTCARE, L"MS Shell Dlg")
                         : (HFONT)GetStockObject(DEFAULT_GUI_FONT);
    for (int id : {ID_EDIT, ID_LOCATION_LABEL, ID_FOLDERS_LABEL, IDOK, IDCANCEL})
        SendDlgItemMessageW(d->dialog, id, WM_SETFONT, (WPARAM)d->font, FALSE);
    OsSetWindowText(d->edit, d->proposal);

    if (FAILED(SHGetDesktopFolder(&d->desktop)))
        d->desktop = nullptr;
    if (FAILED(SHGetMalloc(&d->malloc)))
        d->malloc = nullptr;
    // Without these the tree stays empty, but the edit field and the buttons still work.
    if (!d->desktop || !d->malloc)
        return;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_NETWORK, &d->network)))
        d->network = nullptr;

    SHFILEINFOW info = {};
    // This is the system's shared image list, into which the indexes from IconOf point; it belongs
    // to the shell and is not destroyed here.
    auto images = (HIMAGELIST)SHGetFileInfoW(L"C:\\", 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    SendMessageW(d->tree, TVM_SETIMAGELIST, TVSIL_NORMAL, (LPARAM)images);
    USHORT empty = 0;
    // An id list of nothing but the end mark is the desktop, the root of the tree; its children
    // load on opening.
    InsertItem(d, TVI_ROOT, d->desktop, nullptr, (LPCITEMIDLIST)&empty, true);
}

static void Destroy(FolderDialog* d) {
    if (d->ownFont && d->font)
        DeleteObject(d->font);
    // Items exist just when Init got the allocator, so it needs no test here. It is released last,
    // after it has freed the lists.
    for (TreeFolder& item : d->items) {
        d->malloc->Free(item.absolute);
        item.parent->Release();
    }
    d->items.Clear();
    if (d->network && d->malloc)
        d->malloc->Free(d->network);
    if (d->desktop)
        d->desktop->Release();
    if (d->malloc)
        d->malloc->Release();
}

static void Confirm(FolderDialog* d) {
    wchar_t path[PATH_MAX_CHARS];
    OsGetWindowText(d->edit, path, PATH_MAX_CHARS);
    // On a refusal the player has seen the reason and the dialog stays open. On success path comes
    // back absolute, and that form goes to the caller.
    if (!InstallCheckFolder(d->dialog, PATH_MAX_CHARS, path))
        return;
    StrCopy(d->path, path, d->chars);
    EndDialog(d->dialog, 1);
}

static INT_PTR CALLBACK FolderDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    FolderDialog* d = (FolderDialog*)GetWindowLongPtrW(dialog, GWLP_USERDATA);
    switch (message) {
        case WM_INITDIALOG:
            d = (FolderDialog*)lParam;
            d->dialog = dialog;
            // Messages sent before this one find a null pointer, which is why WM_NOTIFY and
            // WM_DESTROY test it.
            SetWindowLongPtrW(dialog, GWLP_USERDATA, (LONG_PTR)d);
            Init(d);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK)
                Confirm(d);
            else if (LOWORD(wParam) == IDCANCEL)
                EndDialog(dialog, 0);
            return TRUE;
        case WM_NOTIFY: {
            auto header = (const NMHDR*)lParam;
            if (!d || header->idFrom != ID_TREE || !d->malloc)
                break;
            auto view = (const NMTREEVIEWW*)lParam;
            // Collapsing sends the same notification, so the action is checked.
            if (header->code == TVN_ITEMEXPANDINGW && (view->action & TVE_EXPAND))
                Expand(d, view->itemNew.hItem, (unsigned)view->itemNew.lParam);
            else if (header->code == TVN_SELCHANGEDW)
                Select(d, (unsigned)view->itemNew.lParam);
            break;
        }
        case WM_DESTROY:
            if (d)
                Destroy(d);
            break;
        default:
            break;
    }
    return FALSE;
}

// The dialog template, built in memory: items start on 32-bit boundaries.
class DialogTemplate {
public:
    void Word(unsigned value) { m_words.Add((WORD)value); }
    void Dword(DWORD value) {
        Word(LOWORD(value));
        Word(HIWORD(value));
    }
    void Text(const wchar_t text[]) {
        do
            Word(*text);
        while (*text++);
    }
    void Align() {
        // Two words make 32 bits: an odd count such as 33 gets one zero word to reach 34.
        if (m_words.Count() & 1)
            Word(0);
    }
    void Item(int id, unsigned windowClass, const wchar_t className[], DWORD style, int x, int y, int cx, int cy) {
        Align();
        Dword(WS_CHILD | WS_VISIBLE | style);
        Dword(0);
        Word(x);
        Word(y);
        Word(cx);
        Word(cy);
        Word(id);
        if (className) {
            Text(className);
        } else {
            // 0xFFFF tells the system that a predefined class number follows in place of a class
            // name.
            Word(0xFFFF);
            Word(windowClass);
        }
        Word(0);  // no text: the installation strings come later
        Word(0);  // no creation data
    }
    const DLGTEMPLATE* Get() const { return (const DLGTEMPLATE*)m_words.Ptr(); }

private:
    TArray<WORD> m_words;
};

static void BuildTemplate(DialogTemplate* t) {
    const unsigned BUTTON = 0x80, EDIT = 0x81, STATIC = 0x82;
    t->Dword(DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    t->Dword(0);
    // Must equal the number of Item calls below, as the system reads that many items.
    t->Word(6);
    t->Word(0);
    t->Word(0);
    t->Word(313);
    t->Word(178);
    t->Word(0);  // no menu
    t->Word(0);  // the standard class
    t->Word(0);  // no caption yet
    t->Word(8);
    t->Text(L"MS Sans Serif");
    t->Item(ID_LOCATION_LABEL, STATIC, nullptr, SS_LEFT, 6, 6, 244, 8);
    t->Item(ID_EDIT, EDIT, nullptr, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 6, 17, 244, 14);
    t->Item(ID_FOLDERS_LABEL, STATIC, nullptr, SS_LEFT, 6, 36, 244, 8);
    t->Item(ID_TREE, 0, WC_TREEVIEWW,
            TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_DISABLEDRAGDROP | TVS_NOTOOLTIPS | WS_BORDER |
                WS_TABSTOP,
            6, 47, 244, 127);
    t->Item(IDOK, BUTTON, nullptr, BS_DEFPUSHBUTTON | WS_TABSTOP, 257, 4, 50, 14);
    t->Item(IDCANCEL, BUTTON, nullptr, BS_PUSHBUTTON | WS_TABSTOP, 257, 22, 50, 14);
}

int InstallFolderDialog(unsigned chars, wchar_t path[]) {
    ASSERT(path);
    ASSERT(chars);
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_TREEVIEW_CLASSES};
    // Registers the tree view class; without it the dialog could not be created.
    InitCommonControlsEx(&controls);
    HRESULT init = CoInitialize(nullptr);

    DialogTemplate dialogTemplate;
    BuildTemplate(&dialogTemplate);
    FolderDialog* d = new FolderDialog{};
    d->path = path;
    d->chars = chars;
    StrCopy(d->proposal, path, PATH_MAX_CHARS);
    INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialogTemplate.Get(),
                                             InstallGetOwnerWindow(), FolderDialogProc, (LPARAM)d);
    delete d;
    // Balances CoInitialize just where it succeeded, which includes the case that COM was already
    // running on this thread.
    if (SUCCEEDED(init))
        CoUninitialize();
    ASSERT(result != -1);
    return (int)result;
}
