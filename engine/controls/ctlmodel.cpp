// The model system's operations, as installed.
#include "engine/controls/ctlmodel.h"

static CtlModelSystem s_system;

void CtlModelSetSystem(const CtlModelSystem* system) {
    s_system = system ? *system : CtlModelSystem{};
}

const CtlModelSystem& CtlModelGetSystem() {
    return s_system;
}
