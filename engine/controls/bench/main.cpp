// The controls' benchmark program.
#include "engine/controls/bench/bench.h"

int main() {
    BenchLists();
    BenchMarkup();
    return 0;
}
