// The archive the screen's art is read from: the preference tests' empty
// archive, the program's default from the first test on (the art stays blank).
#include "qm/pref/tests/preftest.h"
