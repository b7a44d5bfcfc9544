// The decode queue: each decode waits for the strings its text names, puts
// each in place as it arrives (nested ones first), runs the fixups over the
// finished text and hands it to the caller.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/text/textint.h"
#include "engine/text/textparseri.h"
#include "engine/text/textrecordi.h"

namespace {

// The working text's buffer becomes the source; the other one, emptied, the target.
void Flip(TextDecodeRec* rec, TArray<wchar_t>** source, TArray<wchar_t>** target) {
    *source = &rec->buffers[rec->current];
    rec->current ^= 1;
    *target = &rec->buffers[rec->current];
    (*target)->SetCount(0);
}

void RequestFound(TextContext* context, TextDecodeRec* rec) {
    for (unsigned id : context->decodeIdArray) {
        ++rec->pendingCount;
        TextCacheRequest(context, rec->language, id, rec);
    }
    context->decodeIdArray.SetCount(0);
}

bool IsControlChar(wchar_t ch) {
    return ch < 32 && ch != L'\n';
}

void FinishStep(TextContext* context, TextDecodeRec* rec) {
    ASSERT(rec->pendingCount);
    if (--rec->pendingCount)
        return;
    TArray<wchar_t>* source;
    TArray<wchar_t>* target;
    Flip(rec, &source, &target);
    TextRunFixups(&context->m_spanArray, target, source->Ptr(), rec->language, rec->gender);
    const unsigned chars = target->Count() - 1;
    for (unsigned i = 0; i < chars; ++i) {
        if (IsControlChar((*target)[i])) {
            LogPrintf(LOG_ERROR, L"Invalid string:");
            TextLogWords(target->Ptr(), chars);
            target->SetCount(0);
            target->Add(0);
            break;
        }
    }
    // Still active during the call: it may start decodes and cancel others.
    if (rec->key.resultFunc)
        rec->key.resultFunc(target->Ptr(), rec->key.param);
    rec->hashLink.Unlink();
    context->decodeFree.Link(rec);
}

}  // namespace

void TextDecode(const wchar_t codedString[], TextResultFunc resultFunc, void* param) {
    ASSERT_TEXT(codedString, "codedString");
    ASSERT_TEXT(resultFunc, "resultFunc");
    ASSERT_TEXT(IsValueWord(codedString[0]), "(codedString[0] & ~WORD_BIT_MORE) >= WORD_VALUE_BASE");
    const wchar_t* codedStringTerm = codedString + StrLen(codedString) + 1;
    ASSERT_TEXT(CParser::Validate(codedString, codedStringTerm, true) == codedStringTerm,
                "CParser::Validate(codedString, codedStringTerm, true ) == codedStringTerm");

    TextContext* context = TextGetContext();
    TextDecodeRec* rec = context->decodeFree.Head();
    if (!rec)
        rec = new TextDecodeRec;
    context->decodeActive.Link(rec);
    rec->key = {resultFunc, param};
    context->decodeTable.Insert(rec);
    rec->current = 0;
    rec->buffers[0].Assign(codedString, (unsigned)(codedStringTerm - codedString));
    rec->buffers[1].SetCount(0);
    rec->language = context->language;
    rec->gender = context->gender;
    ASSERT_TEXT(!rec->pendingCount, "!m_pendingCount");
    rec->pendingCount = 1;

    CParser::Collect(rec->buffers[0].Ptr(), rec->buffers[0].Term(), &context->decodeIdArray);
    RequestFound(context, rec);
    // Strings in memory and local files are served at once.
    TextCachePass(context, 0);
    FinishStep(context, rec);
}

void TextDecodeCancel(TextResultFunc resultFunc, void* param) {
    TextContext* context = TextGetContext();
    const TextDecodeKey key = {resultFunc, param};
    while (TextDecodeRec* rec = context->decodeTable.Find(key)) {
        // Stays active, without a result, until its strings have arrived.
        rec->key.resultFunc = nullptr;
        rec->hashLink.Unlink();
    }
}

void TextDecodeStringArrived(TextContext* context, TextDecodeRec* rec, unsigned id, const uint8_t* record) {
    TArray<wchar_t>* source;
    TArray<wchar_t>* target;
    Flip(rec, &source, &target);
    const uint64_t key = CParser::FindKey(source->Ptr(), source->Term(), id);
    TextRecordToString(record, key, &context->recordBytes, &context->decodedString);
    CParser::Substitute(source->Ptr(), source->Term(), id, context->decodedString.Ptr(), target,
                        &context->decodeIdArray);
    RequestFound(context, rec);
    FinishStep(context, rec);
}

void TextDecodeDestroyAll(TextContext* context) {
    context->decodeTable.UnlinkAll();
    while (TextDecodeRec* rec = context->decodeActive.Head())
        delete rec;
    while (TextDecodeRec* rec = context->decodeFree.Head())
        delete rec;
}
