#!/usr/bin/env python3
"""The layer check on small trees of its own: each case adds files to a tree of
two modules, "low" below "high", runs tools/layers on it and compares the
breaches it prints with those the case expects."""
import os
import subprocess
import sys
import tempfile
import unittest

LAYERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "layers")

# Each low source includes its own header first; low.cpp also its test seams.
TREE = {
    "docs/architecture.md": "## Layers\n\n```\nlow\nhigh\n```\n",
    "low/CMakeLists.txt": "qm_module()\n",
    "low/low.h": "#pragma once\n",
    "low/lowint.h": "#pragma once\n",
    "low/lowtest.h": '#pragma once\n#include "low/low.h"\n',
    "low/low_clock_test.h": "#pragma once\n",
    "low/low.cpp": '#include "low/low.h"\n#include "low/lowtest.h"\n#include "low/lowint.h"\n',
    "low/tests/helper.h": "#pragma once\n",
    "low/tests/low_test.cpp": '#include "low/lowtest.h"\n#include "low/tests/helper.h"\n',
    "high/CMakeLists.txt": "qm_module(DEPS low)\n",
    "high/high.h": '#pragma once\n#include "low/low.h"\n',
    "high/high.cpp": '#include "high/high.h"\n',
}

CASES = [
    ("the tree as it is", {}, []),
    ("a product file includes a higher layer",
     {"low/up.cpp": '#include "high/high.h"\n'},
     ["low/up.cpp:1: low includes high/high.h of high, a higher layer"]),
    ("a product file includes a private header below",
     {"high/peek.cpp": '#include "low/lowint.h"\n'},
     ["high/peek.cpp:1: high includes low/lowint.h, private to low"]),
    ("a test looks inside the module below",
     {"high/tests/peek_test.cpp": '#include "low/lowint.h"\n'},
     []),
    ("the sources named for the seams include them",
     {"low/lowmore.cpp": '#include "low/lowtest.h"\n', "low/low_clock_tick.cpp": '#include "low/low_clock_test.h"\n'},
     []),
    ("another source of the module includes the seams",
     {"low/other.cpp": '#include "low/lowtest.h"\n#include "low/low_clock_test.h"\n'},
     ["low/other.cpp:1: low includes low/lowtest.h, a test header",
      "low/other.cpp:2: low includes low/low_clock_test.h, a test header"]),
    ("a source named for other seams includes these",
     {"low/lowmore.cpp": '#include "low/low_clock_test.h"\n'},
     ["low/lowmore.cpp:1: low includes low/low_clock_test.h, a test header"]),
    ("a header of the module includes the seams",
     {"low/lowmore.h": '#pragma once\n#include "low/lowtest.h"\n'},
     ["low/lowmore.h:2: low includes low/lowtest.h, a test header"]),
    ("a product file of a higher layer includes the seams",
     {"high/seam.cpp": '#include "low/lowtest.h"\n'},
     ["high/seam.cpp:1: high includes low/lowtest.h, a test header"]),
    ("a product file includes a header of tests",
     {"high/helped.cpp": '#include "low/tests/helper.h"\n', "low/lowhelped.cpp": '#include "low/tests/helper.h"\n'},
     ["high/helped.cpp:1: high includes low/tests/helper.h, a header of tests",
      "low/lowhelped.cpp:1: low includes low/tests/helper.h, a header of tests"]),
    ("tests and benchmarks include test headers",
     {"high/tests/high_test.cpp": '#include "low/lowtest.h"\n#include "low/tests/helper.h"\n',
      "high/bench/high_bench.cpp": '#include "low/low_clock_test.h"\n'},
     []),
    ("a module the list does not name",
     {"extra/CMakeLists.txt": "qm_module()\n"},
     ["docs/architecture.md: the layer list does not name extra"]),
    ("a list that names a module twice and a folder that is none",
     {"docs/architecture.md": "## Layers\n\n```\nlow\nhigh\nlow\nnowhere\n```\n"},
     ["docs/architecture.md:6: low is listed twice", "docs/architecture.md:7: nowhere is not a module"]),
]


class LayersTest(unittest.TestCase):
    def test_cases(self):
        for name, extra, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as top:
                for path, text in {**TREE, **extra}.items():
                    os.makedirs(os.path.join(top, os.path.dirname(path)), exist_ok=True)
                    with open(os.path.join(top, path), "w", encoding="utf-8") as f:
                        f.write(text)
                run = subprocess.run([sys.executable, LAYERS, top], capture_output=True, text=True)
                self.assertEqual(sorted(run.stdout.splitlines()), sorted(expected))
                self.assertEqual(run.returncode, 1 if expected else 0, run.stderr)


if __name__ == "__main__":
    unittest.main()
