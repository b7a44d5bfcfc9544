/*
 * Sets one shader constant override. When the id is missing, the index from the failed search is
 * reused for the insertion, which keeps the list sorted.
 */
#include <cstring>

#include "engine/gr/grmodeli.h"

void IGrModelSetConstant(GrModelConstants* constants, uint32_t id, const float value[4]) {
    unsigned index;
    GrModelConstant* entry = constants->Find(id, &index);
    if (!entry)
        entry = constants->InsertKey(index, id);
    memcpy(entry->value, value, sizeof(entry->value));
}
