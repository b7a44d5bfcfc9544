// The marked-up text control: a coded text decoded by the frame system and
// laid out four ways (drawn, measured, made into child frames, its anchors
// collected).
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/pool.h"
#include "base/rtl/str.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctlinti.h"
#include "engine/controls/ctltextbtn.h"
#include "engine/controls/ctltextml.h"

using CtlTextMl::TextState;

namespace {

// Keeps a coded text and its decoded display text for one frame and shows the result as drawn
// lines, child images and anchor buttons. A new text is stored and sent off for decoding; until
// the answer comes there is no display text, and drawing, measuring and layout place nothing. The
// same markup walk then runs with different callback pairs, which must use up text and room alike,
// or drawn text and child frames would drift apart. The layout pass rebuilds the children and
// hangs the anchor data on them, which the click and query messages read back.
const unsigned TEXT_LAYER_BIT = 1u << FRAME_LAYER_TEXT;

// What an anchor's text button points to through its user data. The record belongs to the
// control's anchorParams, not to the button, so it has to outlive the button.
struct AnchorParam {
    uint32_t anchorId;
    wchar_t text[CtlTextMl::TEXT_PARAM_CHARS];
};

CFixedPool s_anchorPool;
const char ANCHOR_PARAM_TAG[] = "CtlTextMl::AnchorParam";

// One array holds both texts: the coded one with its terminator, then from displayIndex on the
// display one with its own. For coded "abc" and display "Hi" that is 4 + 3 characters,
// displayIndex is 4 and CodedLength() gives 4 - 1 = 3. The destructor gives back what the three
// lists own: pool records, image handles and heap strings.
struct TextMl {
    ~TextMl() {
        FreeAnchorParams();
        CloseImages();
        FreeAnchorTexts();
    }
    void FreeAnchorParams() {
        for (AnchorParam* a : anchorParams)
            s_anchorPool.Free(a);
        anchorParams.Clear();
    }
    void CloseImages() {
        for (HGrTexture image : images)
            HandleCloseSafe(HandleToRec(image));
        images.Clear();
    }
    void FreeAnchorTexts() {
        for (CtlTextMlAnchorText& a : anchorTexts)
            ExeHeapFree(a.text);
        anchorTexts.Clear();
    }
    // Null while decoding is pending, which callers test before they run the walk. It points into
    // text, so fetch it anew after text has been assigned or appended to.
    const wchar_t* Display() const { return displayIndex >= 0 ? text.Ptr() + displayIndex : nullptr; }
    unsigned CodedLength() const { return displayIndex >= 0 ? (unsigned)displayIndex - 1 : StrLen(text.Ptr()); }

    TArray<wchar_t> text{128};
    int displayIndex = -1;
    unsigned filterText = 0;
    FrameId frameId = 0;
    TextState baseState = {0, CTL_TEXTML_ANCHOR_COLOR, CTL_TEXTML_ANCHOR_EFFECT, CTL_TEXTML_ANCHOR_HOVER_COLOR, 0, 0, -1, 0,
                           0, {}};
    TArray<CtlTextMlAnchorText> anchorTexts{32};
    TArray<AnchorParam*> anchorParams{64};
    TArray<HGrTexture> images{64};
};

bool ListsAnchors(FrameId id) {
    return FrameTestStyles(id, CTL_TEXTML_STYLE_LIST_ANCHORS) != 0;
}

// The snippet's characters as a text of its own: the frame layout reads to
// the terminator, and the rest of a long text must not be read per snippet.
struct Snippet {
    Snippet(const wchar_t text[], unsigned chars) {
        copy.Assign(text, chars);
        copy.Add(0);
    }
    TArray<wchar_t> copy;
};

// Measures the snippet at the pen; the lines when asked for.
void MeasureSnippet(FrameId id, const TextState* state, const FrameRect& box, FrameVec2* offset, FrameRect* bounds,
                    unsigned* count, const Snippet& snippet, TArray<FrameTextLineData>* lines) {
    ASSERT_TEXT(count, "snippetCharCount");
    ASSERT_TEXT(offset, "offset");
    ASSERT_TEXT(bounds, "bounds");
    // y grows upwards and the pen hangs from the box's top edge, so its y is zero or negative.
    ASSERT_TEXT(offset->y <= 0, "offset->y <= 0");
    unsigned chars = 0;
    // The layout reads the pen and moves it on, so the next snippet continues where this one
    // ended.
    FrameTextParams params = {FRAME_TEXT_PARAM_BOUNDS | FRAME_TEXT_PARAM_CHARS | FRAME_TEXT_PARAM_PEN, bounds, &chars,
                              lines, offset};
    if (lines)
        params.flags |= FRAME_TEXT_PARAM_LINE_DATA;
    const unsigned layout = FrameTestStyles(id, CTL_TEXTML_STYLE_SINGLE_LINE) ? FRAME_TEXT_ONE_LINE : 0;
    FrameMeasureText(id, snippet.copy.Ptr(), layout, box, (unsigned)state->textStyle, &params, state->effectFlags);
    *count = chars;
}

// Draws plain text only. Anchor text is shown by the buttons that AnchorButtons makes, so here it
// is measured without lines, just to move the pen over its room.
void DrawSnippet(const TextState* state, const FrameRect& box, FrameVec2* offset, FrameRect* bounds, unsigned* count,
                 const wchar_t text[], void* user) {
    ASSERT_TEXT(user, "param");
    const FrameId id = ((TextMl*)user)->frameId;
    // Listed anchors take no room: count, pen and bounds stay as they came, so the walk takes the
    // run as consumed in full and goes on behind it.
    if (state->anchorActive && ListsAnchors(id))
        return;
    // Must live as long as the loop below, since line.first points into its copy.
    const Snippet snippet(text, *count);
    TArray<FrameTextLineData> lines;
    MeasureSnippet(id, state, box, offset, bounds, count, snippet, state->anchorActive ? nullptr : &lines);
    const float fontH = FrameGetFontHeight(id);
    for (const FrameTextLineData& line : lines) {
        TArray<wchar_t> drawn;
        drawn.Assign(line.first, line.drawn);
        drawn.Add(0);
        const FrameRect rect = {line.box.x0, line.box.y0, line.box.x1 + fontH, line.box.y1};
        const FrameMsgText request = {drawn.Ptr(), FRAME_TEXT_ONE_LINE, rect, (unsigned)state->textStyle,
                                      state->effectFlags, state->textColor, 0, nullptr};
        FrameAddTextEx(id, request);
    }
}

// As DrawSnippet without the output. Anchor text is measured along with plain text, so the size
// reported leaves room for the anchor buttons.
void MeasureSnippetOnly(const TextState* state, const FrameRect& box, FrameVec2* offset, FrameRect* bounds,
                        unsigned* count, const wchar_t text[], void* user) {
    ASSERT_TEXT(user, "param");
    const FrameId id = ((TextMl*)user)->frameId;
    if (state->anchorActive && ListsAnchors(id))
        return;
    MeasureSnippet(id, state, box, offset, bounds, count, Snippet(text, *count), nullptr);
}

// Does nothing, yet must be passed rather than null: without an image callback Markup leaves image
// tags out, and text would be drawn and measured as if the images took no room.
void NoImage(const TextState*, HGrTexture, FrameVec2, FrameVec2, FrameVec2, FrameVec2, FrameVec2, void*) {}

void ChildImage(const TextState* state, HGrTexture image, FrameVec2 position, FrameVec2 size, FrameVec2 artSize,
                FrameVec2 viewPos, FrameVec2 viewSize, void* user) {
    ASSERT_TEXT(image, "material");
    ASSERT_TEXT(user, "param");
    const FrameId id = ((TextMl*)user)->frameId;
    const bool anchored = state->anchorActive != 0;
    // Pixels of the art become fractions of it: viewPos (32, 0) and viewSize (32, 32) in a 64 by
    // 64 art give (0.5, 0) and (0.5, 0.5). For image tags Markup has checked that artSize is above
    // zero.
    const CtlImgImage record = {image,
                                {viewPos.x / artSize.x, viewPos.y / artSize.y},
                                {viewSize.x / artSize.x, viewSize.y / artSize.y},
                                size};
    const FrameId child =
        FrameCreate(id, 0, anchored ? CTL_TEXTML_CHILD_ANCHOR_IMAGE : CTL_TEXTML_CHILD_IMAGE, CtlImgProc, 0);
    if (!child)
        return;
    if (anchored) {
        FrameSetMouseFlags(child, FRAME_MOUSE_BUTTON0 | FRAME_MOUSE_HOVER, 0);
        // The id itself, not a pointer as on the text buttons, so look at the child code before
        // reading the user data. The step through uint32_t makes -1 into 0xFFFFFFFF, not a
        // sign-extended 64-bit value.
        FrameSetUserData(child, (uintptr_t)(uint32_t)state->anchorId);
    } else {
        FrameSetMouseFlags(child, 0, 0xFFFFFFFF);
    }
    FrameSendMsg(child, CTL_IMG_MSG_SET_IMAGE, (void*)&record, nullptr);
    FrameSetRect(child, position, size);
}

// The layout twin of DrawSnippet: plain text just moves the pen, and anchor text gets a button for
// each line it was broken into. An anchor wrapped onto two lines has two buttons with the same id
// and a record each.
void AnchorButtons(const TextState* state, const FrameRect& box, FrameVec2* offset, FrameRect* bounds,
                   unsigned* count, const wchar_t text[], void* user) {
    ASSERT_TEXT(user, "param");
    TextMl* t = (TextMl*)user;
    const FrameId id = t->frameId;
    if (state->anchorActive && ListsAnchors(id))
        return;
    TArray<FrameTextLineData> lines;
    const Snippet snippet(text, *count);  // the lines point into it
    MeasureSnippet(id, state, box, offset, bounds, count, snippet, state->anchorActive ? &lines : nullptr);
    const unsigned style =
        FrameTestStyles(id, CTL_TEXTML_STYLE_ANCHOR_CLICK_ON_PRESS) ? CTL_TEXTBTN_STYLE_CLICK_ON_PRESS : 0;
    for (const FrameTextLineData& line : lines) {
        const FrameId button = FrameCreate(id, style, CTL_TEXTML_CHILD_ANCHOR, CtlTextBtnProc, 0);
        // Count, pen and bounds are already written, so the walk can go on without the button.
        if (!button)
            return;
        AnchorParam* a = (AnchorParam*)s_anchorPool.Alloc(sizeof(AnchorParam), ANCHOR_PARAM_TAG);
        // The list is what frees the record; the button just gets the pointer.
        t->anchorParams.Add(a);
        a->anchorId = (uint32_t)state->anchorId;
        StrCopy(a->text, state->anchorText, CtlTextMl::TEXT_PARAM_CHARS);
        FrameSetUserData(button, (uintptr_t)a);
        TArray<wchar_t> drawn;
        drawn.Assign(line.first, line.drawn);
        drawn.Add(0);
        CtlTextBtnSetText(button, drawn.Ptr(), line.drawn);
        FrameSendMsg(button, CTL_TEXTBTN_MSG_SET_NORMAL_COLOR, (void*)&state->anchorColor, nullptr);
        FrameSendMsg(button, CTL_TEXTBTN_MSG_SET_HOVER_COLOR, (void*)&state->anchorHoverColor, nullptr);
        CtlTextBtnSetTextEffect(button, state->anchorEffect);
        FrameSetRect(button, {line.box.x0, line.box.y0},
                     {line.box.x1 - line.box.x0 + FrameGetFontHeight(id), line.box.y1 - line.box.y0});
    }
}

// Lays nothing out and leaves the count as given, so each run is consumed whole. There is one
// entry per run between tags: an anchor holding "one" and then a bold "two" gives two entries with
// the same id.
void CollectAnchor(const TextState* state, const FrameRect&, FrameVec2*, FrameRect*, unsigned* count,
                   const wchar_t text[], void* user) {
    if (!state->anchorActive)
        return;
    TextMl* t = (TextMl*)user;
    wchar_t* copy = (wchar_t*)ALLOC((*count + 1) * sizeof(wchar_t));
    memcpy(copy, text, *count * sizeof(wchar_t));
    copy[*count] = 0;
    // The list owns the copy until FreeAnchorTexts gives it back to the heap.
    t->anchorTexts.Add({(uint32_t)state->anchorId, copy});
}

// The passes all go through here, so they share base state, font height and images; t travels
// along as the callbacks' user value.
void Run(TextMl* t, const FrameRect& rect, FrameRect* bounds, CtlTextMl::ImageCallback image,
         CtlTextMl::SnippetCallback snippet) {
    CtlTextMl::Markup(t->baseState, FrameGetFontHeight(t->frameId), rect, bounds, t->Display(), t->images.Ptr(),
                      t->images.Count(), image, snippet, t);
}

// Drops the old images and display text at once and asks for decoding; the answer arrives as a
// message that ends in TextReady. The terminator is stored too, because the display text is
// appended behind it.
void SetCoded(TextMl* t, const wchar_t coded[]) {
    t->CloseImages();
    t->text.Assign(coded, StrLen(coded) + 1);
    t->displayIndex = -1;
    FrameRequestText(t->frameId, t->text.Ptr(), 0);
}

// Layout stands for the child frames, content size for the measured box, content for the drawn
// text. A change of text or look touches all three.
void Changed(FrameId id) {
    FrameInvalidateLayout(id);
    FrameContentSizeChanged(id);
    FrameInvalidateContent(id);
}

void TextReady(TextMl* t, const FrameMsgTextReady& ready) {
    const FrameId id = t->frameId;
    // A further answer for the same coded text replaces the old display text instead of piling up
    // behind it.
    if (t->displayIndex >= 0)
        t->text.SetCount((unsigned)t->displayIndex);
    t->displayIndex = (int)t->text.Count();
    t->text.Append(ready.text, StrLen(ready.text) + 1);
    if (t->filterText) {
        // The parent edits a copy, and what stands before the first terminator is taken back.
        TArray<wchar_t> filtered(128);
        filtered.Assign(t->Display(), StrLen(t->Display()) + 1);
        FrameNotify(id, CTL_TEXTML_NOTIFY_FILTER, 0, &filtered);
        // The notified parent may have destroyed this frame, so t must not be touched before the
        // frame is known to be valid.
        if (!FrameIsValid(id))
            return;
        t->text.SetCount((unsigned)t->displayIndex);
        t->text.Append(filtered.Ptr(), StrLen(filtered.Ptr()) + 1);
    }
    Changed(id);
    FrameNotify(id, CTL_TEXTML_NOTIFY_READY, ready.param, nullptr);
    if (!FrameIsValid(id) || !ListsAnchors(id))
        return;
    // The entries of the previous text end here, so a parent must not keep pointers to them. The
    // rect below can be empty because CollectAnchor uses no positions.
    t->FreeAnchorTexts();
    Run(t, {0, 0, 0, 0}, nullptr, nullptr, CollectAnchor);
    const CtlTextMlAnchorList list = {t->anchorTexts.Count() ? t->anchorTexts.Ptr() : nullptr, t->anchorTexts.Count()};
    FrameNotify(id, CTL_TEXTML_NOTIFY_ANCHORS, (uintptr_t)&list, nullptr);
}

// Colours and effects: nothing happens when the value is already set.
void SetWord(FrameId id, uint32_t* field, uint32_t value) {
    if (*field == value)
        return;
    *field = value;
    Changed(id);
}

// The anchor buttons of an id in child order.
template <class F>
void ForAnchorButtons(FrameId id, unsigned anchorId, F&& f) {
    for (FrameId child = FrameGetRelated(id, 1, 0); child; child = FrameGetRelated(id, 5, child)) {
        // Only text buttons carry an AnchorParam pointer; on an anchored image the user data is a
        // bare id and must not be followed.
        if (FrameGetChildCode(child) != CTL_TEXTML_CHILD_ANCHOR)
            continue;
        const AnchorParam* a = (const AnchorParam*)FrameGetUserData(child);
        // f returns false to end the search.
        if (a && a->anchorId == anchorId && !f(child, a))
            return;
    }
}

void ControlMsg(const FrameMsgHdr* hdr, TextMl* t, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case CTL_TEXTML_MSG_REFILTER:
        // Decodes again, because the display text kept is the one already filtered. While a decode
        // is pending there is nothing to do: TextReady will filter its result.
        if (t->filterText && t->text.Count() && t->displayIndex >= 0) {
            t->text.SetCount((unsigned)t->displayIndex);
            t->displayIndex = -1;
            FrameRequestText(id, t->text.Ptr(), 0);
        }
        break;
    case CTL_TEXTML_MSG_GET_ANCHOR_TEXT:
    case CTL_TEXTML_MSG_GET_ANCHOR_PARAM: {
        const unsigned* request = (const unsigned*)p1;
        wchar_t* buffer = (wchar_t*)p2;
        ASSERT_TEXT(buffer, "buffer");
        const unsigned size = request[1];
        if (!buffer || !size)
            break;
        // An id that no button has leaves just this terminator; a zero size has left the buffer
        // untouched above.
        buffer[0] = 0;
        if (hdr->msgId == CTL_TEXTML_MSG_GET_ANCHOR_PARAM) {
            // The buttons of one wrapped anchor hold the same param text, so the first match is
            // enough.
            ForAnchorButtons(id, request[0], [&](FrameId, const AnchorParam* a) {
                StrCopy(buffer, a->text, size);
                return false;
            });
            break;
        }
        unsigned used = 0;
        // Joins the pieces of a wrapped anchor while there is room for a character and the
        // terminator. With size 8 and pieces "Hello" and "world", used becomes 5, the second call
        // has 3 places and writes "wo", used is 7, and 8 < 8 ends the search.
        ForAnchorButtons(id, request[0], [&](FrameId button, const AnchorParam*) {
            CtlTextBtnGetText(button, buffer + used, size - used);
            used += StrLen(buffer + used);
            return used + 1 < size;
        });
        break;
    }
    case CTL_TEXTML_MSG_GET_TEXT: {
        TArray<wchar_t>* out = (TArray<wchar_t>*)p2;
        const wchar_t* display = t->Display();
        out->Assign(display ? display : L"", display ? StrLen(display) + 1 : 1);
        break;
    }
    case CTL_TEXTML_MSG_GET_CODED: {
        TArray<wchar_t>* out = (TArray<wchar_t>*)p2;
        // CodedLength leaves the terminator off, so the one added below is the only one, also for
        // a control that has had no text yet.
        if (t->text.Count())
            out->Assign(t->text.Ptr(), t->CodedLength());
        else
            out->Clear();
        out->Add(0);
        break;
    }
    case CTL_TEXTML_MSG_ANCHOR_COLOR: SetWord(id, &t->baseState.anchorColor, *(const uint32_t*)p1); break;
    case CTL_TEXTML_MSG_ANCHOR_EFFECT: SetWord(id, &t->baseState.anchorEffect, (uint32_t)(uintptr_t)p1); break;
    case CTL_TEXTML_MSG_ANCHOR_HOVER: SetWord(id, &t->baseState.anchorHoverColor, *(const uint32_t*)p1); break;
    case CTL_TEXTML_MSG_TEXT_COLOR: SetWord(id, &t->baseState.textColor, *(const uint32_t*)p1); break;
    // Sets the flag alone: a display text already decoded stays as it is until the next decode,
    // which CTL_TEXTML_MSG_REFILTER can ask for once the flag is on.
    case CTL_TEXTML_MSG_SET_FILTER: t->filterText = p1 != nullptr; break;
    case CTL_TEXTML_MSG_SET_EFFECT: SetWord(id, &t->baseState.effectFlags, (uint32_t)(uintptr_t)p1); break;
    case CTL_TEXTML_MSG_SET_CODED:
        ASSERT_TEXT(p1, "codedText");
        SetCoded(t, (const wchar_t*)p1);
        break;
    case CTL_TEXTML_MSG_SET_IMAGES: {
        const CtlTextMlImages* m = (const CtlTextMlImages*)p1;
        ASSERT_TEXT(m->codedText, "msg.codedText");
        ASSERT_TEXT(!(m->imageCount && !m->imageFilenames), "!(msg.imageCount && !msg.imageFilenames)");
        // Must come before the loop, since SetCoded empties the image list. File name i then
        // becomes the image with index i in the text.
        SetCoded(t, m->codedText);
        for (unsigned i = 0; i < m->imageCount; ++i) {
            ASSERT_TEXT(m->imageFilenames[i], "filename");
            t->images.Add(CtlTextMlImageMaterial(m->imageFilenames[i]));
        }
        break;
    }
    default: break;
    }
}

void Create(const FrameMsgHdr* hdr, TextMl* t, void* p1) {
    // Needed before SetCoded, which requests the decoding for t->frameId.
    t->frameId = hdr->frameId;
    if (const wchar_t* coded = *(const wchar_t* const*)p1)
        SetCoded(t, coded);
    FrameRegisterBroadcast(hdr->frameId, FRAME_MSG_UI_SCALE);
}

bool Handle(const FrameMsgHdr* hdr, TextMl* t, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent* b = (const FrameMsgBuildContent*)p1;
        // Only text is drawn here, so other invalid layers alone are no reason to run the walk.
        if (t->Display() && (b->invalidLayers & TEXT_LAYER_BIT))
            Run(t, {0, 0, b->clientWidth, b->clientHeight}, nullptr, NoImage, DrawSnippet);
        break;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure* m = (const FrameMsgMeasure*)p1;
        *m->result = {0, 0};
        if (!t->Display())
            break;
        FrameRect bounds;
        // An inner height of zero or less means no limit. The result is the size of the union of
        // what was placed.
        Run(t, {0, 0, m->innerWidth, m->innerHeight > 0 ? m->innerHeight : CTL_TEXT_NO_LIMIT}, &bounds, NoImage,
            MeasureSnippetOnly);
        *m->result = {bounds.x1 - bounds.x0, bounds.y1 - bounds.y0};
        break;
    }
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout* l = (const FrameMsgLayout*)p1;
        // Children first, records second: the buttons' user data points at the records until the
        // buttons are gone.
        FrameDestroyChildren(id);
        t->FreeAnchorParams();
        if (t->Display() && FrameIsValid(id))
            Run(t, {0, 0, l->clientWidth, l->clientHeight}, nullptr, ChildImage, AnchorButtons);
        break;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        // The code tells how to read the user data: a record for text buttons, the bare id for
        // images. An image reports as soon as the mouse goes down, whatever the click-on-press
        // style says.
        const unsigned code = FrameGetChildCode(n->frameId);
        if (code == CTL_TEXTML_CHILD_ANCHOR && n->notifyId == CTL_TEXTBTN_NOTIFY_CLICKED) {
            const AnchorParam* a = (const AnchorParam*)FrameGetUserData(n->frameId);
            if (a)
                FrameNotify(id, CTL_TEXTML_NOTIFY_ANCHOR, a->anchorId, n->notifyData);
        } else if (code == CTL_TEXTML_CHILD_ANCHOR_IMAGE && n->notifyId == CTL_IMG_NOTIFY_MOUSE_DOWN) {
            FrameNotify(id, CTL_TEXTML_NOTIFY_ANCHOR, FrameGetUserData(n->frameId), n->notifyData);
        }
        break;
    }
    case FRAME_MSG_TEXT_STYLE:
        FrameInvalidateContent(id);
        FrameContentSizeChanged(id);
        break;
    case FRAME_MSG_TEXT_READY: TextReady(t, *(const FrameMsgTextReady*)p1); break;
    case FRAME_MSG_UI_SCALE:
        // Decodes the coded text anew, with the second word of the broadcast as request param;
        // that value comes back in the ready notification. An empty text is not requested.
        if (t->text.Count() && StrLen(t->text.Ptr())) {
            if (t->displayIndex >= 0)
                t->text.SetCount((unsigned)t->displayIndex);
            t->displayIndex = -1;
            FrameRequestText(id, t->text.Ptr(), ((const unsigned*)p1)[1]);
        }
        break;
    default:
        if (hdr->msgId >= FRAME_MSG_EX)
            ControlMsg(hdr, t, p1, p2);
        break;
    }
    return true;
}

}  // namespace

int CtlTextMlProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    static const CtlRecordProcs<TextMl> procs = {Create, Handle};
    return CtlRecordProc(hdr, p1, p2, procs);
}

void CtlTextMlGetAnchorText(FrameId frameId, unsigned anchorId, unsigned size, wchar_t buffer[]) {
    const unsigned request[2] = {anchorId, size};
    FrameSendMsg(frameId, CTL_TEXTML_MSG_GET_ANCHOR_TEXT, (void*)request, buffer);
}

void CtlTextMlGetAnchorParam(FrameId frameId, unsigned anchorId, unsigned size, wchar_t buffer[]) {
    const unsigned request[2] = {anchorId, size};
    FrameSendMsg(frameId, CTL_TEXTML_MSG_GET_ANCHOR_PARAM, (void*)request, buffer);
}

void CtlTextMlGetText(FrameId frameId, TArray<wchar_t>* decodedText) {
    ASSERT_TEXT(decodedText, "decodedText");
    FrameSendMsg(frameId, CTL_TEXTML_MSG_GET_TEXT, nullptr, decodedText);
}

void CtlTextMlGetCodedText(FrameId frameId, TArray<wchar_t>* codedText) {
    ASSERT_TEXT(codedText, "codedText");
    FrameSendMsg(frameId, CTL_TEXTML_MSG_GET_CODED, nullptr, codedText);
}

// Sets the hover colour of the anchors; the colour of plain text has its own setter.
void CtlTextMlSetColorPtr(FrameId frameId, const uint32_t* colour) {
    FrameSendMsg(frameId, CTL_TEXTML_MSG_ANCHOR_HOVER, (void*)colour, nullptr);
}

void CtlTextMlSetTextColor(FrameId frameId, const uint32_t* colour) {
    FrameSendMsg(frameId, CTL_TEXTML_MSG_TEXT_COLOR, (void*)colour, nullptr);
}

void CtlTextMlSetTextFilter(FrameId frameId, bool filter) {
    FrameSendMsg(frameId, CTL_TEXTML_MSG_SET_FILTER, (void*)(uintptr_t)filter, nullptr);
}

// Replaces the base effect flags, to which open bold, underline and strike tags add theirs. The
// text style number is not touched.
void CtlTextMlSetStyle(FrameId frameId, unsigned effect) {
    FrameSendMsg(frameId, CTL_TEXTML_MSG_SET_EFFECT, (void*)(uintptr_t)effect, nullptr);
}

void CtlTextMlSetCodedText(FrameId frameId, const wchar_t codedText[]) {
    ASSERT_TEXT(codedText, "codedText");
    FrameSendMsg(frameId, CTL_TEXTML_MSG_SET_CODED, (void*)codedText, nullptr);
}
