// Text styles: the 15 styles the UI registers with the frame system at start-up.
#pragma once

const unsigned CONST_TEXT_STYLES = 15;

struct ConstTextStyle {
    unsigned font;   // the frame system's font size
    unsigned flags;  // text effect bits
    unsigned red;
    unsigned green;
    unsigned blue;
    const wchar_t* tag;  // the markup name; "" for none
};

const ConstTextStyle& ConstTextStyleGet(unsigned style);
