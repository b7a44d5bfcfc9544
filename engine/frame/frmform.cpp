// Forms: dialog default sizes and control placements from form files or code,
// and the sizes and positions they give the frames they are applied to.
#include "engine/frame/frmform.h"

#include <algorithm>
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/hash.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/services/profile.h"
#include "engine/frame/frmformi.h"

namespace {

// Form text and code-supplied tables end up in two arrays: forms sorted by name hash, and control
// entries in which each form owns one unbroken run. Applying a form stores its hash on the frame
// and, on each child it finds, the index of that child's control entry. The three layout hooks
// later read those stored values back to work out sizes and positions. Because children hold plain
// indexes, control entries are only ever appended, until shutdown clears both arrays. Forms must
// therefore be loaded or registered before they are applied.
struct FrameDlgSpec {
    uint32_t hash;
    uint16_t defWidth;
    uint16_t defHeight;
    uint16_t firstCtl;
    uint16_t ctlCount;
};

// Sizes and offsets are in pixels. The entry refers to its form by hash and not by index, because
// inserting another form can shift the form's row.
struct FrameCtlSpec {
    uint32_t key;  // the control name's hash, or the child code of a registered form
    uint32_t formHash;
    uint32_t flags;
    int16_t x;
    int16_t y;
    uint16_t width;
    uint16_t height;
    uint16_t defWidth;
    uint16_t defHeight;
};
static_assert(sizeof(FrameDlgSpec) == 12);
static_assert(sizeof(FrameCtlSpec) == 24);

// Shares the flags word with the anchors, which use only the low five bits. Apply tests it to
// decide how key is to be read.
const uint32_t CTL_REGISTERED = 0x80000000;  // keyed by child code
const unsigned HORIZONTAL = FRAME_FORM_LEFT | FRAME_FORM_RIGHT;
const unsigned VERTICAL = FRAME_FORM_BOTTOM | FRAME_FORM_TOP;
// Marks a frame that has no form or no control entry. A real entry index cannot reach it, since
// the table is capped at CTL_SPEC_LIMIT.
const unsigned NONE = (unsigned)-1;
// Forms index and count their controls with 16 bits.
const unsigned CTL_SPEC_LIMIT = 0xFFFF;
const wchar_t DEF_SIZE[] = L"DefSize";
const uint16_t BYTE_ORDER_MARK = 0xFEFF;

// An insertion moves the rows behind it, so a pointer into this array holds only until the next
// form is inserted.
TArray<FrameDlgSpec> s_dlgSpecs;  // by ascending hash
TArray<FrameCtlSpec> s_ctlSpecs;  // each form's contiguous

// The index of the form with the hash, or where it would go.
unsigned LowerBound(uint32_t hash) {
    // Halves the range [lo, hi). With hashes 10, 20, 30 and a search for 20: mid 1 is not less, so
    // hi = 1; mid 0 is less, so lo = 1, the result. A search for 40 ends at 3, the count.
    unsigned lo = 0, hi = s_dlgSpecs.Count();
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (s_dlgSpecs[mid].hash < hash)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// LowerBound may return the count itself, so the bounds test has to come before the element is
// read.
FrameDlgSpec* FindDlg(uint32_t hash) {
    const unsigned index = LowerBound(hash);
    return index < s_dlgSpecs.Count() && s_dlgSpecs[index].hash == hash ? &s_dlgSpecs[index] : nullptr;
}

// Setting bit 0x20 folds ASCII capitals to lower case, so "LT" and "tl" give the same flags. Other
// characters are skipped, and an empty text gives 0, which centres the control on both axes.
unsigned ParseAnchors(const wchar_t text[]) {
    unsigned flags = 0;
    for (const wchar_t* p = text; *p; ++p) {
        switch (*p | 0x20) {
        case L'b': flags |= FRAME_FORM_BOTTOM; break;
        case L'l': flags |= FRAME_FORM_LEFT; break;
        case L'r': flags |= FRAME_FORM_RIGHT; break;
        case L't': flags |= FRAME_FORM_TOP; break;
        case L's': flags |= FRAME_FORM_SCREEN; break;
        default: break;
        }
    }
    return flags;
}

// These two guard the narrowing casts: without them a width of -1 would be stored as 65535.
bool FitsU16(int value) {
    return value >= 0 && value <= 0xFFFF;
}
bool FitsS16(int value) {
    return value >= -0x8000 && value <= 0x7FFF;
}

// A control entry from a key's values: x, y, width, height, anchors, default width and height.
void LoadControl(HProfile profile, const wchar_t form[], const wchar_t key[], FrameDlgSpec* dlg) {
    // Value 4 is the anchor text, which is read separately below, so its slot stays 0. Values
    // absent from the key are asked for with a default of 0.
    int values[7];
    for (unsigned i = 0; i < 7; ++i)
        values[i] = i == 4 ? 0 : ProfileGetInt(profile, form, key, 0, i);
    if (!FitsS16(values[0]) || !FitsS16(values[1]) || !FitsU16(values[2]) || !FitsU16(values[3]) ||
        !FitsU16(values[5]) || !FitsU16(values[6])) {
        LogPrintf(LOG_ERROR, L"Frame: Control '%s' in form '%s' has a value out of range", key, form);
        return;
    }
    // Tested before the entry is added, so the highest index is 0xFFFE and firstCtl and ctlCount
    // cannot wrap.
    if (s_ctlSpecs.Count() >= CTL_SPEC_LIMIT) {
        LogPrintf(LOG_ERROR, L"Frame: Control '%s' in form '%s' does not fit in the control table", key, form);
        return;
    }
    const unsigned flags = ParseAnchors(ProfileGetString(profile, form, key, L"", 4));
    // Any anchoring other than left alone or top alone brings the form's default size into the
    // arithmetic of StretchedSize and PlacedOffset. A missing size is only logged; the control is
    // still added.
    if (!(flags & FRAME_FORM_SCREEN)) {
        if ((flags & HORIZONTAL) != FRAME_FORM_LEFT && !dlg->defWidth)
            LogPrintf(LOG_ERROR, L"Control '%s' in form '%s' requires a non-zero 'DefSize' width value", key, form);
        if ((flags & VERTICAL) != FRAME_FORM_TOP && !dlg->defHeight)
            LogPrintf(LOG_ERROR, L"Control '%s' in form '%s' requires a non-zero 'DefSize' height value", key, form);
    }
    // Appending right behind the form's earlier entries keeps its run unbroken. The dlg pointer
    // stays good because only the control table grows here.
    s_ctlSpecs.Add({StrHashI(key), dlg->hash, flags, (int16_t)values[0], (int16_t)values[1], (uint16_t)values[2],
                    (uint16_t)values[3], (uint16_t)values[5], (uint16_t)values[6]});
    // Counted only once an entry is stored, so rejected keys leave no gap in the run.
    ++dlg->ctlCount;
}

// Ties on the hash are broken by position, which puts the earliest key of a group first and makes
// it the one that is kept.
struct KeyOrder {
    uint32_t hash;
    unsigned index;
    bool operator<(const KeyOrder& other) const { return hash != other.hash ? hash < other.hash : index < other.index; }
};

// Which keys of a section repeat the hash of an earlier key: sorted, so that
// a hostile section of many keys costs no more than its sort.
TArray<bool> FindRepeatedHashes(const TArray<const wchar_t*>& keys) {
    TArray<KeyOrder> order;
    for (unsigned i = 0; i < keys.Count(); ++i)
        order.Add({StrHashI(keys[i]), i});
    std::sort(order.begin(), order.end());
    TArray<bool> repeated;
    repeated.SetCountExact(keys.Count());
    // Equal hashes are neighbours after the sort. Hashes 7, 3, 7 sort to (3,1), (7,0), (7,2), so
    // only key 2 is marked.
    for (unsigned i = 0; i < order.Count(); ++i)
        repeated[order[i].index] = i && order[i - 1].hash == order[i].hash;
    return repeated;
}

void LoadForm(HProfile profile, const wchar_t form[]) {
    const uint32_t hash = StrHashI(form);
    // Lookups go by hash alone, so a second form with this hash could not be told apart; the first
    // one stays.
    if (FindDlg(hash)) {
        LogPrintf(LOG_ERROR, L"Frame: Form '%s' hashes to same value as an existing form.", form);
        return;
    }
    const int defWidth = ProfileGetInt(profile, form, DEF_SIZE, 0, 0);
    const int defHeight = ProfileGetInt(profile, form, DEF_SIZE, 0, 1);
    if (!FitsU16(defWidth) || !FitsU16(defHeight)) {
        LogPrintf(LOG_ERROR, L"Frame: Form '%s' has a 'DefSize' out of range", form);
        return;
    }
    // With the table full, the form is refused whole instead of being entered without controls.
    if (s_ctlSpecs.Count() >= CTL_SPEC_LIMIT) {
        LogPrintf(LOG_ERROR, L"Frame: Form '%s' does not fit in the control table", form);
        return;
    }
    TArray<const wchar_t*> keys;
    HProfKeyEnum keyEnum = ProfileKeyEnumCreate(profile, form);
    while (const wchar_t* key = ProfileKeyEnumNext(keyEnum)) {
        if (StrCmpI(key, DEF_SIZE))
            keys.Add(key);
    }
    const TArray<bool> repeated = FindRepeatedHashes(keys);

    // The row goes in before its controls, with the current table size as the start of its run and
    // a count of 0 that LoadControl raises. No form is inserted during the loop, so index stays
    // right.
    const unsigned index = LowerBound(hash);
    *s_dlgSpecs.Insert(index) = {hash, (uint16_t)defWidth, (uint16_t)defHeight, (uint16_t)s_ctlSpecs.Count(), 0};
    for (unsigned i = 0; i < keys.Count(); ++i) {
        if (repeated[i]) {
            LogPrintf(LOG_ERROR,
                      L"Frame: Control key '%s' in form '%s' hashes to the same value as another key in the same "
                      L"section.",
                      keys[i], form);
        } else {
            LoadControl(profile, form, keys[i], &s_dlgSpecs[index]);
        }
    }
    // Closed only after the last use of the key pointers it handed out.
    HandleClose(HandleToRec(keyEnum));
}

// Each section becomes one form. The tables keep hashes and numbers but no strings, so the profile
// can be closed at the end.
void LoadProfileText(const wchar_t text[]) {
    HProfile profile = ProfileCreate();
    ProfileParseText(profile, text);
    HProfSectionEnum sections = ProfileSectionEnumCreate(profile);
    while (const wchar_t* form = ProfileSectionEnumNext(sections))
        LoadForm(profile, form);
    HandleClose(HandleToRec(sections));
    HandleClose(HandleToRec(profile));
}

void LogLoadFailure(const wchar_t path[]) {
    unsigned stream = 0;
    if (const unsigned fileId = ExtractArchiveFileId(path, &stream))
        LogPrintf(LOG_ERROR, "Frame: Failed to load form file %#08x", fileId);
    else
        LogPrintf(LOG_ERROR, L"Frame: Failed to load form file %s", path);
}

// Text from the bytes, terminated here: the file's own end is trusted for nothing.
bool LoadBytes(const void* data, unsigned bytes) {
    const uint8_t* in = (const uint8_t*)data;
    // The length test comes first, so that no byte is read from empty or one-byte data.
    if (bytes < 2 || LeGet16(in) != BYTE_ORDER_MARK)
        return false;
    // An odd last byte is dropped: 7 bytes give 3 units, plus one place for the terminator.
    const unsigned units = bytes / 2;
    TArray<wchar_t> text;
    text.SetCountExact(units + 1);
    // The byte-order mark is copied as well, so the parser receives it as the first character.
    for (unsigned i = 0; i < units; ++i)
        text[i] = (wchar_t)LeGet16(in + 2 * i);
    text[units] = 0;
    LoadProfileText(text.Ptr());
    return true;
}

// Callers test m_ctlSpec against NONE first; NONE itself would fail the assertion.
const FrameCtlSpec& CtlSpec(const Frame* frame) {
    ASSERT_TEXT(frame->m_form.m_ctlSpec < s_ctlSpecs.Count(), "m_ctlSpec < s_ctlSpecs.Count()");
    return s_ctlSpecs[frame->m_form.m_ctlSpec];
}

struct PixelSizes {
    int form[2];
    int parent[2];
};

// Divides frame units by the size of one pixel and rounds to the nearest, halves away from zero.
int ToPixels(float value) {
    return (int)std::lround(value / FrameGetPixelSize());
}

// The form's default size and the parent's size in pixels: the screen's for
// an entry placed on the screen.
PixelSizes SizesFor(const Frame* frame, const FrameCtlSpec& spec) {
    PixelSizes sizes = {};
    if (const FrameDlgSpec* dlg = FindDlg(spec.formHash)) {
        sizes.form[0] = dlg->defWidth;
        sizes.form[1] = dlg->defHeight;
    }
    // The root's size also serves a frame without a parent.
    FrameVec2 parent = FrameGetRootSize();
    if (!(spec.flags & FRAME_FORM_SCREEN) && frame->Parent()) {
        const FrameRect& client = frame->Parent()->m_rect.m_client;
        parent = {client.x1 - client.x0, client.y1 - client.y0};
    }
    sizes.parent[0] = ToPixels(parent.x);
    sizes.parent[1] = ToPixels(parent.y);
    return sizes;
}

// A control anchored to both edges keeps its margins: size 100 in a form of 400 becomes 200 in a
// parent of 500. In a parent of 250 the sum is -50, which is raised to 1. A size of 0 means unset
// and is passed through.
int StretchedSize(int size, bool both, int parent, int form) {
    if (!size || !both)
        return size;
    return std::max(size + parent - form, 1);
}

// Halves truncate, as the form's designers counted them.
int PlacedOffset(int offset, int size, bool low, bool high, int parent, int form, int placed) {
    // Low wins when both edges are anchored, since the stretching is already in the size.
    if (low)
        return offset;
    // Keeps the distance to the far edge. Offset 300 and size 80 in a form of 400 leave 20; with a
    // parent of 500 and a placed size of 80 the result is 400, which again leaves 20.
    if (high)
        return offset + size + parent - form - placed;
    // Keeps the distance between the centres. Each half must be cut separately: size 81, parent
    // 501, form 400 and placed 80 add 50 to the offset, while halving their sum once would add 51.
    return size / 2 + parent / 2 + offset - form / 2 - placed / 2;
}

// A form applied to the frame itself takes precedence over the entry that its parent's form holds
// for it.
FrameVec2 FormDefSize(const Frame* frame) {
    const float pixel = FrameGetPixelSize();
    if (frame->m_form.m_formHash != NONE) {
        const FrameDlgSpec* dlg = FindDlg(frame->m_form.m_formHash);
        // Holds because Apply stores a hash only after finding its form, and forms are not removed
        // one at a time.
        ASSERT_TEXT(dlg, "dlgSpec");
        return {dlg->defWidth * pixel, dlg->defHeight * pixel};
    }
    if (frame->m_form.m_ctlSpec == NONE)
        return {0, 0};
    const FrameCtlSpec& spec = CtlSpec(frame);
    return {spec.defWidth * pixel, spec.defHeight * pixel};
}

FrameVec2 FormSize(const Frame* frame) {
    if (frame->m_form.m_ctlSpec == NONE)
        return {0, 0};
    const FrameCtlSpec& spec = CtlSpec(frame);
    const PixelSizes sizes = SizesFor(frame, spec);
    // An axis stretches only when both of its edges are anchored.
    const int width =
        StretchedSize(spec.width, (spec.flags & HORIZONTAL) == HORIZONTAL, sizes.parent[0], sizes.form[0]);
    const int height = StretchedSize(spec.height, (spec.flags & VERTICAL) == VERTICAL, sizes.parent[1], sizes.form[1]);
    const float pixel = FrameGetPixelSize();
    return {width * pixel, height * pixel};
}

// The size passed in is the frame's actual one, which may differ from the entry's, for instance
// when that is 0. The position is written in whole pixels, unlike the sizes of the other hooks;
// without an entry pos is left untouched.
bool FormControlPos(const Frame* frame, FrameVec2 size, FrameVec2* pos) {
    if (frame->m_form.m_ctlSpec == NONE)
        return false;
    const FrameCtlSpec& spec = CtlSpec(frame);
    const PixelSizes sizes = SizesFor(frame, spec);
    int x = PlacedOffset(spec.x, spec.width, spec.flags & FRAME_FORM_LEFT, spec.flags & FRAME_FORM_RIGHT,
                         sizes.parent[0], sizes.form[0], ToPixels(size.x));
    int y = PlacedOffset(spec.y, spec.height, spec.flags & FRAME_FORM_TOP, spec.flags & FRAME_FORM_BOTTOM,
                         sizes.parent[1], sizes.form[1], ToPixels(size.y));
    // The position so far is relative to the screen, so the parent's corner is subtracted. Frame y
    // grows upward while form y grows downward: with a root height of 600 and y1 at 500, the
    // parent's top lies 100 down, and y 150 becomes 50 at a pixel size of 1.
    if ((spec.flags & FRAME_FORM_SCREEN) && frame->Parent()) {
        const FrameRect& client = frame->Parent()->m_rect.m_client;
        x -= ToPixels(client.x0);
        y -= ToPixels(FrameGetRootSize().y - client.y1);
    }
    *pos = {(float)x, (float)y};
    return true;
}

// An unknown form leaves the frame as it was. Controls without a matching child are passed over,
// and children the form does not name keep their earlier entry.
void Apply(Frame* frame, const wchar_t formName[]) {
    const uint32_t hash = StrHashI(formName);
    const FrameDlgSpec* dlg = FindDlg(hash);
    if (!dlg)
        return;
    frame->m_form.m_formHash = hash;
    const unsigned first = dlg->firstCtl, count = dlg->ctlCount;
    for (unsigned i = first; i < first + count; ++i) {
        const FrameCtlSpec& spec = s_ctlSpecs[i];
        Frame* child = nullptr;
        if (spec.flags & CTL_REGISTERED) {
            if (FrameId id = FrameGetChild(frame->Id(), spec.key))
                child = FrameFromId(id);
        } else {
            child = FrameFindChildByNameHash(frame, spec.key);
        }
        if (child) {
            child->m_form.m_ctlSpec = i;
            FrameQueueLayout(child, false);
        }
    }
}

}  // namespace

void FrameLoadFormFile(const wchar_t filename[]) {
    ASSERT(filename);
    unsigned error = 0;
    HFile file = FileOpenPath(filename, FILE_OPEN_READ, &error);
    bool loaded = false;
    if (file) {
        unsigned bytes = 0;
        if (const void* data = FileRead(file, &bytes)) {
            // LoadBytes copies the text out, so the data can be freed straight after it, whether
            // or not it succeeded.
            loaded = LoadBytes(data, bytes);
            FileFreeData(file, data);
        }
        HandleClose(HandleToRec(file));
    }
    if (!loaded)
        LogLoadFailure(filename);
}

// Null data is allowed only with 0 bytes, and that is then logged as a failed load.
void FrameLoadFormData(const void* data, unsigned bytes, const wchar_t name[]) {
    ASSERT(data || !bytes);
    ASSERT(name);
    if (!LoadBytes(data, bytes))
        LogLoadFailure(name);
}

// The first definition of a name wins: if a form file already supplied it, the sizes and controls
// given here are ignored and the existing form is applied.
void FrameRegisterForm(FrameId frameId, const wchar_t formName[], FrameFormSize defSize, unsigned formControlCount,
                       const FrameFormControl formControls[]) {
    ASSERT(formName);
    ASSERT(formControlCount);
    ASSERT(formControls);
    const unsigned count = formControlCount;
    const uint32_t hash = StrHashI(formName);
    if (!FindDlg(hash)) {
        ASSERT(defSize.width <= 0xFFFF && defSize.height <= 0xFFFF);
        // Form files may have filled the table.
        if (count > CTL_SPEC_LIMIT - s_ctlSpecs.Count()) {
            // Nothing has been added at this point, and the form is not applied either.
            LogPrintf(LOG_ERROR, L"Frame: Form '%s' does not fit in the control table", formName);
            return;
        }
        *s_dlgSpecs.Insert(LowerBound(hash)) = {hash, (uint16_t)defSize.width, (uint16_t)defSize.height,
                                                (uint16_t)s_ctlSpecs.Count(), (uint16_t)count};
        // The row already states the full count, so every control must be added; skipping one
        // would let the run reach into the next form's entries.
        for (unsigned i = 0; i < count; ++i) {
            const FrameFormControl& c = formControls[i];
            ASSERT(FitsS16(c.x) && FitsS16(c.y));
            ASSERT(c.width <= 0xFFFF && c.height <= 0xFFFF && c.defWidth <= 0xFFFF && c.defHeight <= 0xFFFF);
            s_ctlSpecs.Add({c.childCode, hash, c.anchors | CTL_REGISTERED, (int16_t)c.x, (int16_t)c.y,
                            (uint16_t)c.width, (uint16_t)c.height, (uint16_t)c.defWidth, (uint16_t)c.defHeight});
        }
    }
    Apply(FrameFromIdOrRoot(frameId), formName);
}

void FrameApplyForm(FrameId frameId, const wchar_t formName[]) {
    ASSERT(formName);
    Apply(FrameFromIdOrRoot(frameId), formName);
}

// Indexes and hashes stored on frames are not reset, so a frame that was given a form must not be
// laid out after this.
void FrFormShutdown() {
    s_dlgSpecs.Clear();
    s_ctlSpecs.Clear();
}

unsigned FrFormCount() {
    return s_dlgSpecs.Count();
}

void FrameFormFillHooks(FrameHooks* hooks) {
    hooks->formSize = FormSize;
    hooks->formDefSize = FormDefSize;
    hooks->formControlPos = FormControlPos;
}
