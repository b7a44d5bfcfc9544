// The text context of each property context (slot 6): its making and end,
// the settings decodes read, and the pooled scratch buffers.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/text/textint.h"

namespace {

// Keeps one TextContext per property context, made by the slot's create callback or by
// TextGetContext on first use, and deleted by the destroy callback with the lists it owns.
// TextDecode copies language and gender from it as each decode starts, so a later change affects
// only later decodes. Scratch buffers move between an in-use and a free list, and the two counts
// must follow every move.
void* TextContextCreate() {
    return new TextContext;
}

void FreeScratchList(TList<TextScratch>* list) {
    while (TextScratch* scratch = list->Head())
        delete scratch;  // its link leaves the list
}

// Decodes end before the cache, which was handed pointers to them with each request.
void TextContextDestroy(void* value) {
    TextContext* context = (TextContext*)value;
    TextDecodeDestroyAll(context);
    TextCacheDestroy(&context->cache);
    FreeScratchList(&context->scratchInUse);
    FreeScratchList(&context->scratchFree);
    delete context;
}

[[maybe_unused]] const unsigned s_slotCreate = PropRegisterCreate(PROP_SLOT_TEXT, TextContextCreate);
[[maybe_unused]] const unsigned s_slotDestroy = PropRegisterDestroy(PROP_SLOT_TEXT, TextContextDestroy);

}  // namespace

TextContext* TextGetContext() {
    TextContext* context = (TextContext*)PropGet(PROP_SLOT_TEXT);
    // Made on the first use of the slot: the default context and contexts
    // made without slots have none until then.
    if (!context) {
        context = (TextContext*)TextContextCreate();
        PropSet(PROP_SLOT_TEXT, context);
    }
    return context;
}

// False until bits are set and for ids past the count. Id 37 is tested in word 37 / 32 = 1, at bit
// 37 % 32 = 5.
bool TextIsSecureId(const TextContext* context, unsigned id) {
    return context->secureBits && id < context->strCount && (context->secureBits[id / 32] >> (id % 32) & 1);
}

TArray<wchar_t>* TextGetScratch(TextContext* context) {
    TextScratch* scratch = context->scratchFree.Head();
    if (scratch) {
        ASSERT(context->m_freeCount);
        --context->m_freeCount;
    } else {
        scratch = new TextScratch;
    }
    context->scratchInUse.Link(scratch);
    ++context->scratchInUseCount;
    scratch->words.SetCount(0);
    return &scratch->words;
}

void TextFreeScratch() {
    TextContext* context = TextGetContext();
    // Takes back every buffer at once, so no pointer from TextGetScratch may be used afterwards.
    // Linking to the free list also unlinks from this one, which ends the loop.
    while (TextScratch* scratch = context->scratchInUse.Head())
        context->scratchFree.Link(scratch);
    context->m_freeCount += context->scratchInUseCount;
    context->scratchInUseCount = 0;
    for (; context->m_freeCount > TEXT_SCRATCH_KEPT; --context->m_freeCount)
        delete context->scratchFree.Head();
}

void TextSetLanguage(unsigned language) {
    ASSERT(language < TEXT_LANGUAGES);
    TextGetContext()->language = language;
}

unsigned TextGetLanguage() {
    return TextGetContext()->language;
}

void TextSetPlayerGender(unsigned female) {
    TextGetContext()->gender = female;
}

void TextSetSecureStrings(unsigned count, const uint32_t bits[]) {
    TextContext* context = TextGetContext();
    ASSERT_TEXT(!context->strCount || (context->strCount == count),
                "!context->strCount || (context->strCount == count)");
    ASSERT(bits || !count);
    context->strCount = count;
    // Kept by pointer, not copied: the array must outlive its use here.
    context->secureBits = bits;
}
