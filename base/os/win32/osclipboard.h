// UTF-16 text to and from the Windows clipboard.
#pragma once

template <class T>
class TArray;

// Fills the empty array with the clipboard's text, at most maxChars - 1
// characters and a terminator, and returns its characters: the empty string
// when the clipboard holds no text or cannot be opened.
const wchar_t* ClipboardGetText(unsigned maxChars, TArray<wchar_t>* text);
// Replaces the clipboard's contents with the text; when the clipboard cannot
// be opened or emptied nothing happens.
void ClipboardSetText(const wchar_t text[]);
