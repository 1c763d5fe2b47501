#!/usr/bin/env python3
"""scripts/demo end to end on its own private X server, without its setup step:

  demo_test.py --build-dir DIR CASE      CASE: installs, all-downloads-fail, usage

Each case runs the demo as a newcomer would and checks the outcome lines it
prints, the screenshots it names and the installer's own output.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEMO = os.path.join(ROOT, "scripts", "demo")
BUILD_DIR = None

# Per fault: the pages, the download requests, the event ids of the reports in
# the order they arrive, and the outcome line.
CASES = {
    "installs": dict(
        fault="none",
        pages="welcompage installpage installedpage",
        downloads="package (ok, sent at 4096 KiB/s)",
        reports=["AppStart", "OnClick", "DownloadTimeCost", "InstallTimeCost", "InstallResultReport"],
        outcome="installed, as expected",
        screenshots=["01-welcompage.png", "02-installpage.png", "03-installedpage.png"]),
    "all-downloads-fail": dict(
        fault="all-fail",
        pages="welcompage installpage installfaildpage installpage installfaildpage ExitStartpage",
        downloads=", ".join(["package (500), cdn (500)"] * 6),
        reports=["AppStart", "OnClick", "DownloadTimeCost", "InstallResultReport", "OnClick",
                 "DownloadTimeCost", "InstallResultReport", "OnClick", "OnClick"],
        outcome="download failed, as expected",
        screenshots=["01-welcompage.png"]),
}


def line_value(output, prefix):
    for line in output.splitlines():
        if line.startswith(prefix):
            return line[len(prefix):]
    return None


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


class DemoTest(unittest.TestCase):
    def run_demo(self, *args, out=None):
        command = [DEMO, "--no-setup", "--build-dir", BUILD_DIR] + list(args)
        if out:
            command += ["--headless", "--out", out]
        # The installer counts the running copies of the product by name: this
        # run's own name, so other test runs on the machine do not count.
        env = dict(os.environ, LUMORA_PRODUCT_PROCESS="lumora-demo-%d.exe" % os.getpid())
        return subprocess.run(command, capture_output=True, text=True, timeout=240, env=env)

    def check_case(self, name):
        case = CASES[name]
        with tempfile.TemporaryDirectory(prefix="lumora-demo-test-") as out:
            result = self.run_demo("--fault", case["fault"], out=out)
            output = result.stdout
            self.assertEqual(result.returncode, 0, output + result.stderr)
            self.assertEqual(line_value(output, "demo: pages reached: "), case["pages"])
            self.assertEqual(line_value(output, "demo: download requests answered: "), case["downloads"])
            reports = re.findall(r"^demo:   report (\S+) (.*)$", output, re.M)
            self.assertEqual([event for event, _ in reports], case["reports"], output)
            self.assertEqual(line_value(output, "demo: outcome: "), case["outcome"])

            install_folder = os.path.join(out, "programs", "zorv", "lumora")
            registry_path = line_value(output, "demo:   InstallerPath\t")
            if case["fault"] == "none":
                self.assertEqual(registry_path, install_folder)
                self.assertEqual(line_value(output, "demo: product started: "), "yes")
            else:
                self.assertIsNone(registry_path)
                self.assertIn(("OnClick", '{"btn_exit":"Start  无理由"}'), reports)

            shots = os.path.join(out, "screenshots")
            self.assertEqual(line_value(output, "demo: screenshots in "), shots)
            for shot in case["screenshots"]:
                # The window with its shadow at 100 %: 600 x 400 and 14 pixels a side.
                self.assertEqual(png_size(os.path.join(shots, shot)), (628, 428), shot)
            named = re.findall(r"^demo: screenshot (.*)$", output, re.M)
            self.assertEqual(sorted(named), sorted(os.path.join(shots, f) for f in os.listdir(shots)))

            with open(os.path.join(out, "installer.out"), encoding="utf-8", errors="replace") as f:
                installer_output = f.read()
            self.assertNotIn("Sanitizer", installer_output)
            self.assertNotIn("runtime error:", installer_output)

    def test_installs(self):
        self.check_case("installs")

    def test_all_downloads_fail(self):
        self.check_case("all-downloads-fail")

    def test_usage(self):
        for args, code, text in [(["--fault", "nonsense"], 2, "unknown fault 'nonsense'"),
                                 (["--scale", "110"], 2, "--scale takes 100, 125 or 150"),
                                 (["--help"], 0, "--fault NAME")]:
            with self.subTest(args=args):
                result = self.run_demo(*args)
                self.assertEqual(result.returncode, code)
                self.assertIn(text, result.stdout + result.stderr)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("case", choices=["installs", "all-downloads-fail", "usage"])
    options = parser.parse_args()
    BUILD_DIR = options.build_dir
    test = "test_" + options.case.replace("-", "_")
    sys.exit(0 if unittest.main(argv=[sys.argv[0], f"DemoTest.{test}"], exit=False).result.wasSuccessful() else 1)
