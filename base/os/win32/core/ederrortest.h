// What the fatal assertion offers tests.
#pragma once

void ErrTestSetReportLimit(unsigned ms);
