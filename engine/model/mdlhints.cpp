// The instance's pace and the hints callers leave on it for drawing and
// debug views.
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "engine/model/mdlpriv.h"

// Thin accessors over the record behind a model handle: each one resolves the handle through
// ModelFromHandle, then stores or returns a single field as it stands, without clamping, so a new
// value acts only where other code reads that field.
void ModelSetRate(HModel model, float rate) {
    // Zero passes, negative rates do not.
    ASSERT(rate >= 0);
    ModelFromHandle(model)->m_rate = rate;
}

void ModelSetRenderFlags(HModel model, uint32_t flags) {
    ModelFromHandle(model)->m_renderFlags = flags;
}

uint32_t ModelGetRenderFlags(HModel model) {
    return ModelFromHandle(model)->m_renderFlags;
}

void ModelSetVariant(HModel model, unsigned value) {
    ModelFromHandle(model)->m_variant = value;
}

unsigned ModelGetVariant(HModel model) {
    return ModelFromHandle(model)->m_variant;
}

void ModelSetVisIdGroup(HModel model, unsigned group) {
    ModelFromHandle(model)->m_visIdGroup = group;
}

unsigned ModelGetVisIdGroup(HModel model) {
    return ModelFromHandle(model)->m_visIdGroup;
}
