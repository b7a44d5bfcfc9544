/*
 * Places frames side by side and measures the row they form, asking each item for its size in the
 * same way both times so that the two agree.
 */
#include "qm/ui/controls/uilistrow.h"

#include <algorithm>

void UiListLayoutRow(const TArray<FrameId>& items, const FrameMsgLayout& msg) {
    float x = msg.client.x0;
    for (unsigned i = 0; i < items.Count(); ++i) {
        const FrameVec2 size = FrameMeasure(items[i], {0, 0});
        FrameSetRect(items[i], {x, msg.client.y0}, size);
        x += size.x;
    }
}

void UiListMeasureRow(const TArray<FrameId>& items, const FrameMsgMeasure& msg) {
    FrameVec2 row = {0, 0};
    for (unsigned i = 0; i < items.Count(); ++i) {
        const FrameVec2 size = FrameMeasure(items[i], {0, 0});
        // Items of 30 x 10 and 50 x 20 give 80 x 20; an empty list gives 0 x 0.
        row = {row.x + size.x, std::max(row.y, size.y)};
    }
    *msg.result = row;
}
