#!/usr/bin/python3
"""The include-layer check on small trees: it must name each offending file and include."""

import contextlib
import io
import os
import shutil
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import include_layers  # noqa: E402

CORE = ["physics", "klots", "render", "persist", "app"]


class IncludeLayers(unittest.TestCase):
    def tree(self, files):
        root = tempfile.mkdtemp(prefix="include-layers-")
        self.addCleanup(shutil.rmtree, root)
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as out:
                out.write(text)
        return root

    def check(self, files, core=CORE):
        output = io.StringIO()
        with contextlib.redirect_stdout(output):
            status = include_layers.main([self.tree(files)] + core)
        return status, output.getvalue()

    def test_includes_down_the_layers_pass(self):
        status, output = self.check({
            "physics/world.h": "#include <box2d/b2_world.h>\n",
            "klots/klot.h": '#include "physics/world.h"\n#include "klot_set.h"\n',
            "klots/klot_set.h": "",
            "render/draw.cpp": '#include "klots/klot.h"\n#include "resources/ids.h"\n',
            "resources/ids.h": "",
            "app/scene.h": '#include "render/draw.h"\n#include "missing/generated.h"\n',
            "platform/win32/main.cpp": '#include "app/scene.h"\n#include <windows.h>\n',
        })
        self.assertEqual(status, 0, output)

    def test_each_wrong_include_is_named(self):
        cases = [
            ("physics/world.cpp", '#include "klots/klot.h"', "klots is a layer above physics"),
            ("persist/save.cpp", "#include <physics/world.h>", "same layer as persist"),
            ("persist/save.cpp", '#include "klots/klot.h"', "klots is a layer above persist"),
            ("render/draw.cpp", '#include "app/scene.h"', "app is a layer above render"),
            ("klots/klot.cpp", '  #  include "app/scene.h"', "app is a layer above klots"),
            ("app/scene.cpp", '#include "platform/win32/shell.h"', "above app"),
            ("platform/headless/seam.cpp", '#include "platform/win32/shell.h"', "same layer"),
            ("persist/save.cpp", '#include "tests/support/scene.h"', "tests/ is no layer"),
            ("klots/deep/part.cpp", '#include "../../render/draw.h"', "render is a layer above"),
        ]
        for path, line, why in cases:
            with self.subTest(path=path):
                status, output = self.check({
                    "klots/klot.h": "", "persist/save.h": "", "app/scene.h": "",
                    "physics/world.h": "",
                    "platform/win32/shell.h": "", "tests/support/scene.h": "",
                    "render/draw.h": "", path: f"// first\n{line}\n",
                })
                self.assertEqual(status, 1)
                self.assertIn(f"{path}:2:", output)
                self.assertIn(why, output)

    def test_a_cycle_between_folders_is_shown_round(self):
        status, output = self.check({
            "render/a.h": '#include "persist/b.h"\n',
            "persist/b.h": '#include "render/a.h"\n',
        })
        self.assertEqual(status, 1)
        self.assertIn("include cycle between folders: persist -> render (persist/b.h:1); "
                      "render -> persist (render/a.h:1)", output)

    def test_core_folders_must_match_the_build(self):
        status, output = self.check({"physics/world.h": ""}, CORE + ["sound"])
        self.assertEqual(status, 1)
        self.assertIn("core folder sound/ is in no layer", output)
        status, output = self.check({"physics/world.h": ""}, CORE[1:])
        self.assertIn("physics/ is a layer here but no core folder", output)


if __name__ == "__main__":
    unittest.main()
