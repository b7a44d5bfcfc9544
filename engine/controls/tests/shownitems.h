// The texts of a frame list's shown selectable-text items, in the list's order.
#pragma once

#include <string>
#include <vector>

#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltextselectable.h"

inline std::vector<std::wstring> ShownItemTexts(FrameId list, FrameId* last = nullptr) {
    std::vector<std::wstring> shown;
    unsigned code = 0;
    // Each call writes the found item's code, and the next call continues from that code, not from
    // the frame id; a result of 0 ends the walk.
    for (FrameId item = CtlFrameListGetShownItem(list, CTL_FRAMELIST_RELATION_FIRST, 0, &code); item;
         item = CtlFrameListGetShownItem(list, CTL_FRAMELIST_RELATION_NEXT, code, &code)) {
        TArray<wchar_t> text;
        CtlTextSelectableGetText(item, &text);
        shown.push_back(text.Ptr());
        // Overwritten on each pass, so it ends as the final shown item; with no items shown, the
        // caller's value stays untouched.
        if (last)
            *last = item;
    }
    return shown;
}
