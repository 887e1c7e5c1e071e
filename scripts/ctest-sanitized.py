#!/usr/bin/env python3
"""Runs ctest for a sanitizer build; retries a failed test only for the known tracer crash.

LeakSanitizer's exit-time tracer now and then crashes while the GL driver's worker threads wind
down ("Tracer caught signal 11" / "LeakSanitizer has encountered a fatal error"), after the test
itself passed, or in a program the test runs (a `zavora render` whose exit code the test then
checks). Such a test is run again, up to RETRIES more times, and must then pass. Any other failure
(an assertion, a sanitizer report, a crash, a timeout, with no tracer crash in the output) fails
the run at once, without a retry.

Usage: ctest-sanitized.py BUILD_DIR [ctest arguments...]
"""
import os
import re
import subprocess
import sys

RETRIES = 2
TRACER_CRASH = re.compile(r"Tracer caught signal|LeakSanitizer has encountered a fatal error")


def failed_tests(build):
    """{number: name} of the tests the last ctest run failed."""
    path = os.path.join(build, "Testing", "Temporary", "LastTestsFailed.log")
    failed = {}
    if os.path.exists(path):
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                number, _, name = line.rstrip("\n").partition(":")
                if number.isdigit():
                    failed[int(number)] = name
    return failed


def outputs(build):
    """{name: output} of the tests of the last ctest run, from its LastTest.log."""
    path = os.path.join(build, "Testing", "Temporary", "LastTest.log")
    with open(path, encoding="utf-8", errors="replace") as f:
        log = f.read()
    found = {}
    for match in re.finditer(r'^\d+/\d+ Test: ([^\n]*)\n(.*?)^<end of output>$', log, re.M | re.S):
        found[match.group(1)] = match.group(2)
    return found


def only_the_tracer_crashed(output):
    # The test's own checks may have failed because a program it ran died of the tracer crash; a
    # retry that passes tells the two apart, and a real fault fails it again.
    return bool(TRACER_CRASH.search(output))


def run(build, arguments):
    return subprocess.call(["ctest", "--test-dir", build, "--output-on-failure"] + arguments)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build, arguments = sys.argv[1], sys.argv[2:]
    status = run(build, arguments)
    for attempt in range(RETRIES + 1):
        if status == 0:
            return 0
        failed = failed_tests(build)
        output = outputs(build)
        real = [name for name in failed.values() if not only_the_tracer_crashed(output.get(name, ""))]
        if real or not failed:
            print("ctest-sanitized: failed, not retried: %s" % (", ".join(real) or "ctest itself"), file=sys.stderr)
            return 1
        if attempt == RETRIES:
            break
        print("ctest-sanitized: the LeakSanitizer tracer crashed after %d passing test(s); running them again: %s"
              % (len(failed), ", ".join(failed.values())), file=sys.stderr)
        # ctest --rerun-failed reads this list; it holds just the tests to retry.
        status = run(build, ["--rerun-failed"] + [a for a in arguments if not a.startswith("-j")])
    print("ctest-sanitized: the tracer still crashes after %d retries: %s" % (RETRIES, ", ".join(failed.values())),
          file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
