#!/usr/bin/env python3
"""Runs the examples of README.md and docs/*.md that are shown with their output, as a user would
run them, so that none goes stale:

- a ```console block: each `$ COMMAND` line runs in bash, its standard output compared with the
  lines shown under it (up to the next `$` line or the block's end);
- a ```pycon block: a doctest session.

Every example of one document runs in one scratch folder, in the order of the document, so a later
example sees the files an earlier one wrote. The folder holds the small real frames that sunpy
ships with its tests (aia_171_level1.fits, the EIT frames, ...) under their own names, and
`korvalumetrika` is the binary under test.

Usage: docs_examples.py --binary BUILD/korvalumetrika --source CHECKOUT [--no-python] [FILE.md...]
"""
import argparse
import doctest
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

BLOCK = re.compile(r"^```(console|pycon)\n(.*?)^```$", re.MULTILINE | re.DOTALL)
SUNPY_TEST_DATA = Path("/usr/lib/python3/dist-packages/sunpy/data/test")


def console_examples(block):
    """The (command, expected output) pairs of a console block."""
    examples = []
    for line in block.splitlines():
        if line.startswith("$ "):
            examples.append([line[2:], []])
        elif examples:
            examples[-1][1].append(line)
        else:
            raise ValueError(f"output before any command: {line!r}")
    return [(command, "".join(out + "\n" for out in output)) for command, output in examples]


def scratch_folder(root):
    folder = Path(tempfile.mkdtemp(dir=root))
    for entry in SUNPY_TEST_DATA.iterdir():
        if entry.is_file():
            shutil.copy(entry, folder / entry.name)
        elif entry.is_dir() and not entry.name.startswith("_"):
            shutil.copytree(entry, folder / entry.name)
    return folder


def run_document(path, binary, with_python, root):
    failures = []
    text = path.read_text()
    folder = scratch_folder(root)
    environment = dict(os.environ, PATH=f"{Path(binary).resolve().parent}:{os.environ['PATH']}")
    for match in BLOCK.finditer(text):
        kind, block = match.group(1), match.group(2)
        line = text.count("\n", 0, match.start()) + 1
        if kind == "console":
            for command, expected in console_examples(block):
                run = subprocess.run(["bash", "-c", command], cwd=folder, env=environment, capture_output=True,
                                     text=True, timeout=120)
                if run.stdout != expected:
                    failures.append(f"{path}:{line}: `{command}` printed\n{run.stdout}(stderr: {run.stderr.strip()})\n"
                                    f"where the document shows\n{expected}")
        elif with_python:
            cwd = os.getcwd()
            os.chdir(folder)
            try:
                test = doctest.DocTestParser().get_doctest(block, {}, f"{path}:{line}", str(path), line)
                runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
                report = []
                runner.run(test, out=report.append)
                if runner.failures:
                    failures.append("".join(report))
            finally:
                os.chdir(cwd)
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--no-python", action="store_true")
    parser.add_argument("documents", nargs="*")
    arguments = parser.parse_args()
    source = Path(arguments.source)
    documents = [Path(d) for d in arguments.documents] or [source / "README.md", *sorted((source / "docs").glob("*.md"))]
    failures = []
    examples = 0
    with tempfile.TemporaryDirectory() as root:
        for document in documents:
            examples += len(BLOCK.findall(document.read_text()))
            failures += run_document(document, arguments.binary, not arguments.no_python, root)
    for failure in failures:
        print(failure)
    print(f"{examples} example blocks in {len(documents)} documents, {len(failures)} failing")
    return 1 if failures or examples == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
