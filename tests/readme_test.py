"""Runs the examples of README.md and docs/*.md as written and compares what
they print.

    python3 readme_test.py SOURCE_DIR BUILD_DIR SCRATCH_DIR

The README, docs/, examples/ and include/ are copied into SCRATCH_DIR, with
build/ pointing at BUILD_DIR, and every fenced block runs from there:
- an `sh` block holds commands, each on a line starting with "$ ", and after
  each the lines it prints (standard output and standard error together);
  one bash runs the whole block;
- a `python` block is a doctest session;
- a block right after a line `<!-- not run: REASON -->` is skipped.
In expected output "..." stands for any text, and tabs count as the spaces
they expand to.  Every SVG picture the blocks write must be well-formed XML.

In a table row, a code span that reads like the command's output for one
call, `NAME(ARGS) = VALUE`, is an example: build/bin/mathphys 'NAME(ARGS)'
must print exactly that line.  The README's table holds one such example
for every function that `mathphys --list` shows.

A code span of the README that is a whole accuracy command,
`tools/accuracy.py ARGS`, runs as written (tools/ and tests/ are linked into
SCRATCH_DIR) and must succeed.
"""

import doctest
import os
import re
import shlex
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

FENCE = re.compile(r"^```(\w*)\s*$")
SKIP = re.compile(r"^<!-- not run: .+ -->$")
CODE = re.compile(r"`([^`]+)`")
EXAMPLE = re.compile(r"^([A-Za-z_]\w*)\(.*\) = \S+$")
LISTED = re.compile(r"^  ([A-Za-z_]\w*)\(", re.M)
ACCURACY = re.compile(r"^tools/accuracy\.py( .*)?$")


def run_accuracy_commands(text, document, scratch):
    """Each accuracy command of the document, as written; (commands run, errors)."""
    spans = [span for line in text.split("\n") if not line.startswith("```")
             for span in CODE.findall(line.replace("\\|", "|")) if ACCURACY.match(span)]
    errors = []
    for span in dict.fromkeys(spans):
        r = subprocess.run(["/usr/bin/python3"] + shlex.split(span), cwd=scratch,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           stdin=subprocess.DEVNULL, timeout=300)
        if r.returncode != 0:
            errors.append(f"{document}: `{span}` failed (exit status {r.returncode}):\n"
                          + r.stdout.decode("utf-8", "replace")[-2000:])
    return len(spans), errors


def blocks(text):
    """(language, first line number, lines, skipped) of each fenced block."""
    lines = text.split("\n")
    out = []
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        lang = m.group(1)
        prev = next((lines[k] for k in range(i - 1, -1, -1) if lines[k].strip()), "")
        start = i + 1
        i += 1
        body = []
        while i < len(lines) and not lines[i].startswith("```"):
            body.append(lines[i])
            i += 1
        i += 1
        out.append((lang, start, body, bool(SKIP.match(prev))))
    return out


def table_examples(text, document):
    """(place, function name, call, expected line) of every example in a table row."""
    out = []
    for number, line in enumerate(text.split("\n"), 1):
        if not line.startswith("|"):
            continue
        for span in CODE.findall(line.replace("\\|", "|")):
            m = EXAMPLE.match(span)
            if m:
                out.append((f"{document}:{number}", m.group(1), span.rsplit(" = ", 1)[0], span))
    return out


def run_examples(examples, scratch):
    """Each example's call through the command, all in one run."""
    if not examples:
        return []
    command = os.path.join(scratch, "build", "bin", "mathphys")
    r = subprocess.run([command, "--"] + [call for _, _, call, _ in examples], cwd=scratch,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                       timeout=120)
    printed = r.stdout.decode("utf-8", "replace").split("\n")
    errors = []
    for k, (where, _, call, expected) in enumerate(examples):
        got = printed[k] if k < len(printed) else "(nothing)"
        if got != expected:
            errors.append(f"{where}: the example says\n  {expected}\nbut mathphys '{call}' prints\n"
                          f"  {got}\n{r.stderr.decode('utf-8', 'replace')}")
    return errors


def matches(expected, actual):
    """True when the actual lines are the expected ones, "..." standing for any text."""
    norm = lambda lines: "\n".join(l.expandtabs().rstrip() for l in lines)
    pattern = re.escape(norm(expected)).replace(re.escape("..."), ".*")
    return re.fullmatch(pattern, norm(actual), re.S) is not None


def run_sh(body, where, scratch):
    commands = []
    for line in body:
        if line.startswith("$ "):
            commands.append((line[2:], []))
        elif commands:
            commands[-1][1].append(line)
        else:
            return [f"{where}: an sh block must start with a '$ ' command (or be marked not run)"]
    script = ["exec 2>&1"]
    for k, (command, _) in enumerate(commands):
        script += [f"echo '@@@ {k}'", command]
    r = subprocess.run(["bash", "-c", "\n".join(script)], cwd=scratch, stdout=subprocess.PIPE,
                       stdin=subprocess.DEVNULL, timeout=120)
    text = r.stdout.decode("utf-8", "replace")
    pieces = re.split(r"^@@@ \d+\n", text, flags=re.M)[1:]
    errors = []
    if len(pieces) != len(commands):
        return [f"{where}: the block ended early:\n{text}"]
    for (command, expected), got in zip(commands, pieces):
        actual = got.split("\n")
        if actual and actual[-1] == "":
            actual.pop()
        while expected and expected[-1] == "":
            expected = expected[:-1]
        if not matches(expected, actual):
            errors.append(f"{where}: $ {command}\n--- README\n" + "\n".join(expected) +
                          "\n--- printed\n" + "\n".join(actual))
    return errors


def run_python(body, where, scratch):
    parser = doctest.DocTestParser()
    test = parser.get_doctest("\n".join(body), {"__name__": "readme"}, where,
                             where.rsplit(":", 1)[0], 0)
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    out = []
    cwd = os.getcwd()
    os.chdir(scratch)
    saved = (list(sys.path), dict(os.environ), dict(sys.modules))
    try:
        os.environ.pop("MATHPHYS_PLUGIN", None)
        runner.run(test, out=out.append)
    finally:
        os.chdir(cwd)
        sys.path[:] = saved[0]
        os.environ.clear()
        os.environ.update(saved[1])
        for name in set(sys.modules) - set(saved[2]):
            del sys.modules[name]
    if runner.failures:
        return [f"{where}: python block\n" + "".join(out)]
    return []


def main():
    source, build, scratch = (os.path.abspath(a) for a in sys.argv[1:4])
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    shutil.copy(os.path.join(source, "README.md"), scratch)
    for d in ("docs", "examples", "include"):
        shutil.copytree(os.path.join(source, d), os.path.join(scratch, d))
    os.symlink(build, os.path.join(scratch, "build"))
    for d in ("tools", "tests"):
        os.symlink(os.path.join(source, d), os.path.join(scratch, d))

    documents = ["README.md"] + sorted(os.path.join("docs", name)
                                       for name in os.listdir(os.path.join(source, "docs"))
                                       if name.endswith(".md"))
    errors = []
    ran = {}
    examples = []
    for document in documents:
        with open(os.path.join(source, document), encoding="utf-8") as f:
            text = f.read()
        ran[document] = 0
        for lang, line, body, skipped in blocks(text):
            where = f"{document}:{line}"
            if skipped or lang not in ("sh", "python"):
                continue
            ran[document] += 1
            errors += (run_sh if lang == "sh" else run_python)(body, where, scratch)
        examples += table_examples(text, document)
        if document == "README.md":
            accuracy_runs, accuracy_errors = run_accuracy_commands(text, document, scratch)
            errors += accuracy_errors
    errors += run_examples(examples, scratch)
    listing = subprocess.run([os.path.join(scratch, "build", "bin", "mathphys"), "--list"],
                             stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=60)
    exported = LISTED.findall(listing.stdout.decode("utf-8", "replace"))
    shown = {name for where, name, _, _ in examples if where.startswith("README.md:")}
    if not exported:
        errors.append("mathphys --list shows no function")
    missing = [name for name in exported if name not in shown]
    if missing:
        errors.append("README.md: the function table has no example of " + ", ".join(missing))
    for name in sorted(os.listdir(scratch)):
        if name.endswith(".svg"):
            try:
                ET.parse(os.path.join(scratch, name))
            except ET.ParseError as e:
                errors.append(f"{name}: not well-formed XML: {e}")
    if ran["README.md"] == 0:
        errors.append("no block of README.md was run")
    if accuracy_runs == 0:
        errors.append("README.md names no accuracy command (tools/accuracy.py ...) to run")
    for e in errors:
        print(e, end="\n\n")
    blocks_run = sum(ran.values())
    print(f"readme: {blocks_run} blocks run ({ran['README.md']} of README.md), "
          f"{len(examples)} table examples, {accuracy_runs} accuracy commands, "
          f"{len(errors)} failures")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
