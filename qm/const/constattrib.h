// The attributes' names and descriptions: text ids, fixed with the string files.
#pragma once

// The attribute is below CHAR_ATTRIBS (asserted).
unsigned ConstAttribGetNameText(unsigned attribute);
unsigned ConstAttribGetDescText(unsigned attribute);
