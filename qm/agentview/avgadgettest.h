// What the gadget views offer tests.
#pragma once

unsigned AvGadgetHeldCount();  // records alive
