// The terrain's benchmark program.
#include "engine/map/terrain/bench/trnbench.h"

int main() {
    const int update = BenchUpdate();
    const int queries = BenchQueries();
    return update | queries;
}
