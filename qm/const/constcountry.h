// The countries an address may name: game content from the constant tables'
// file (none until it names them).
#pragma once

const unsigned CONST_COUNTRIES = 196;

// A country's name text; "no text" for a country the file does not name and
// past the last country.
unsigned ConstCountryGetName(unsigned index);
// Its two-letter code; empty likewise.
const wchar_t* ConstCountryGetCode(unsigned index);
