// Row layout of frame lists: their items stand in one row from the left,
// each at its measured size, at the list's foot; the measure is the size the
// row takes (the items' widths added, the tallest height).
#pragma once

#include "base/rtl/array.h"
#include "engine/frame/frame.h"

void UiListLayoutRow(const TArray<FrameId>& items, const FrameMsgLayout& msg);
void UiListMeasureRow(const TArray<FrameId>& items, const FrameMsgMeasure& msg);
