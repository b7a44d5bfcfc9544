// The controls' benchmarks, run one after the other by one program.
#pragma once

void BenchLists();
void BenchMarkup();
