// Localized text: coded text built from string ids and parameters, checked
// when it comes from outside, and decoded into display text in the current
// language from the string files, finished by each language's fixups.
//
// All state lives in the calling thread's text context (property slot 6);
// in practice the game thread owns the only one. Nothing here takes a lock,
// and no text handed out may cross to another thread.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/text/coded.h"

const unsigned TEXT_LANGUAGES = 18;  // 0 English, 1 Korean, 2 French, 3 German, 4 Italian, 5 Spanish, ...

// A parameter of a coded text: a kind (TEXT_PARAM_*) with a number for the
// numeric kinds 1-6 and 13-15, or zero-terminated text for 7-9 (characters)
// and 10-12 (coded text). A list ends with kind 0; a null list is empty.
struct TextParam {
    unsigned kind = 0;
    uint32_t number = 0;
    const wchar_t* text = nullptr;
};

// --- building coded text
//
// The scratch forms return text that stays valid until the next
// TextFreeScratch; the buffer forms write into the caller's buffer (empty, or
// holding valid coded text) and return its words. Ids marked secure are
// written as id 0. Every result is valid coded text: building from invalid
// text is a programming error, so text from outside goes through
// TextValidateCoded or TextSanitizeCoded first.
const wchar_t* TextEncodeId(unsigned id);
const wchar_t* TextEncodeParams(unsigned id, const TextParam params[]);
// Plain characters as coded text: the string files' "%str1%" string around them.
const wchar_t* TextEncodeLiteral(const wchar_t text[]);
// The first segment's id (and key) of the text with new parameters.
const wchar_t* TextEncodeCodedParams(const wchar_t codedString[], const TextParam params[]);
const wchar_t* TextBufferEncodeId(TArray<wchar_t>* buffer, unsigned id);
const wchar_t* TextBufferEncodeParams(TArray<wchar_t>* buffer, unsigned id, const TextParam params[]);
const wchar_t* TextBufferAppendId(TArray<wchar_t>* buffer, unsigned id);
const wchar_t* TextBufferAppendParams(TArray<wchar_t>* buffer, unsigned id, const TextParam params[]);
const wchar_t* TextBufferAppendCoded(TArray<wchar_t>* buffer, const wchar_t codedString[]);
// Existing may be empty (a lone TERM_FINAL): the result is then the new text alone.
const wchar_t* TextConcatCoded(const wchar_t existing[], const wchar_t codedString[]);
const wchar_t* TextConcatId(const wchar_t existing[], unsigned id);
const wchar_t* TextConcatParams(const wchar_t existing[], unsigned id, const TextParam params[]);

// Coded text from outside made safe to show: each numeric parameter of a
// kind from lowest to highest (at most three numeric kinds, usually the
// player kinds 13-15) becomes the nested text the lookup gives for its value,
// or an empty literal when it gives null; text that does not validate becomes
// the empty coded text (id 0).
using TextSanitizeLookup = const wchar_t* (*)(uint32_t value);
const wchar_t* TextSanitizeCoded(const wchar_t codedString[], unsigned lowestKind, unsigned highestKind,
                                 TextSanitizeLookup lookup);

// Whether text from outside is coded text that may be decoded: it begins with
// a value word and follows the grammar to its TERM_FINAL, nesting no deeper
// than CODED_OUTSIDE_MAX_DEPTH, so the client may still build around it.
bool TextValidateCoded(const wchar_t codedString[]);

// Ends the lifetime of every scratch text handed out so far on this thread.
void TextFreeScratch();

// --- settings

void TextSetLanguage(unsigned language);  // below TEXT_LANGUAGES; used by later decodes
unsigned TextGetLanguage();
void TextSetPlayerGender(unsigned female);  // non-zero: gendered forms take the female form
// The number of string ids and the bits of those whose records are
// enciphered (id n: bit n % 32 of word n / 32); not copied. A second call
// must give the same count.
void TextSetSecureStrings(unsigned count, const uint32_t bits[]);

// --- string files

// Asks the download module for an archive file that is not local yet; called
// at most once per string file.
using TextDownloadFunc = void (*)(unsigned fileId);
void TextSetDownloadFunc(TextDownloadFunc func, unsigned stringsPerFile);
// A language's string files in id order (pseudo paths of archive files, or
// disk paths); once per language, after TextSetDownloadFunc.
void TextSetLanguageFiles(unsigned language, unsigned count, const wchar_t* const paths[]);
// Once per frame: loads files, drops strings idle for a minute and serves
// the decodes whose strings arrived.
void TextUpdate(unsigned elapsedMs);

// --- decoding

// Called with the display text, which lives only during the call.
using TextResultFunc = void (*)(const wchar_t text[], void* param);
// Decodes valid coded text (see TextValidateCoded) in the current language
// and gender. The result may come before TextDecode returns (every string
// present) or from a later TextUpdate.
void TextDecode(const wchar_t codedString[], TextResultFunc resultFunc, void* param);
// No decode started with exactly this function and param calls back.
void TextDecodeCancel(TextResultFunc resultFunc, void* param);
