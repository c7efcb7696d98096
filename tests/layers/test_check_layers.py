#!/usr/bin/env python3
"""The layer check itself, on a small tree: it passes a sound one and names each planted fault."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")

TABLE = """<!-- layer table -->
| target | folder | layer | links |
|---|---|---|---|
| `base` | `base/` | 1 | |
| `middle` | `middle/` | 2 | `base` |
| `top` | `top/` | 3 | `middle` |
"""


class LayerCheck(unittest.TestCase):
    def run_check(self, files):
        """Runs the check on a tree of base <- middle <- top with `files` (path -> text)."""
        with tempfile.TemporaryDirectory() as root:
            tree = {
                "base/base.h": "",
                "base/base.cpp": '#include "base.h"\n',
                "middle/middle.h": '#include "base.h"\n',
                "middle/middle.cpp": '#include "middle.h"\n',
                "top/top.cpp": '#include "middle.h"\n',
            }
            tree.update(files)
            for path, text in tree.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                    f.write(text)

            def sources(folder):
                return ";".join(sorted(p.split("/", 1)[1] for p in tree if p.startswith(folder + "/")))

            with open(os.path.join(root, "layers.tsv"), "w", encoding="utf-8") as f:
                f.write(f"base\tbase\t\t{sources('base')}\n")
                f.write(f"middle\tmiddle\tbase\t{sources('middle')}\n")
                f.write(f"top\ttop\tmiddle\t{sources('top')}\n")
            with open(os.path.join(root, "CONTRIBUTING.md"), "w", encoding="utf-8") as f:
                f.write(TABLE)
            return subprocess.run([sys.executable, CHECK, os.path.join(root, "layers.tsv"),
                                   os.path.join(root, "CONTRIBUTING.md"), root],
                                  capture_output=True, text=True)

    def test_a_sound_tree_passes(self):
        result = self.run_check({})
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_planted_faults_are_named(self):
        cases = {
            "an include of a library reached only through another's link": (
                {"top/top.cpp": '#include "middle.h"\n#include "base.h"\n'},
                "top includes base.h of base but does not link it"),
            "a circle of includes inside a library": (
                {"middle/other.h": "", "middle/other.cpp": '#include "middle.h"\n',
                 "middle/middle.cpp": '#include "middle.h"\n#include "other.h"\n'},
                "middle: its files include each other in a circle: middle -> other -> middle"),
        }
        for name, (files, fault) in cases.items():
            with self.subTest(name):
                result = self.run_check(files)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(fault, result.stdout)


if __name__ == "__main__":
    unittest.main()
