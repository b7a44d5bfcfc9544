// The wind every model's particle clouds drift in.
#include "engine/model/model.h"

namespace {

Coord3f s_wind{0, 0, 0};

}  // namespace

void ModelSetWind(Coord3f wind) {
    s_wind = wind;
}

Coord3f ModelGetWind() {
    return s_wind;
}
