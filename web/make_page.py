#!/usr/bin/env python3
"""Writes corvale.html: the page template with the program's script, its WebAssembly, its files and
its icon inlined, so the one file runs from a USB stick as well as from a web server."""
import argparse
import base64
import html
import json
import re
import sys


WASM_URI = re.compile(r'"data:application/octet-stream;base64,([A-Za-z0-9+/=]+)"')


def pair(text):
    name, sep, path = text.partition("=")
    if not sep or not name or not path:
        raise argparse.ArgumentTypeError(f"expected NAME=PATH, got {text!r}")
    return name, path


def b64(path):
    with open(path, "rb") as f:
        return base64.b64encode(f.read()).decode("ascii")


def inline_script(text):
    # A script element ends at the first "</script" whatever the JavaScript around it means.
    return re.sub(r"</(script)", r"<\\/\1", text, flags=re.IGNORECASE)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--template", required=True)
    ap.add_argument("--script", required=True, help="the page's own script")
    ap.add_argument("--program", required=True, help="the compiled program (.js with the wasm inside)")
    ap.add_argument("--icon", required=True)
    ap.add_argument("--asset", type=pair, action="append", default=[], help="asset-set path=file")
    ap.add_argument("--home", type=pair, action="append", default=[], help="working-folder path=file")
    ap.add_argument("--later", action="append", default=[],
                    help="an asset the first picture does not need, placed at the page's end")
    ap.add_argument("--out", required=True)
    args = ap.parse_args()

    unknown = set(args.later) - {name for name, _ in args.asset}
    if unknown:
        sys.exit(f"--later names no asset: {', '.join(sorted(unknown))}")
    files = {
        "assets": {name: b64(path) for name, path in args.asset if name not in args.later},
        "home": {name: b64(path) for name, path in args.home},
    }
    # Each in an element of its own after everything else: the program starts once the page
    # before them is read, and the page lays them into its files when they are read too.
    later = "".join(
        f'<script type="application/octet-stream" class="corvale-later" data-asset="{html.escape(name)}">'
        f"{b64(path)}</script>\n"
        for name, path in args.asset if name in args.later)
    with open(args.template, encoding="utf-8") as f:
        page = f.read()
    with open(args.script, encoding="utf-8") as f:
        script = f.read()
    with open(args.program, encoding="utf-8") as f:
        program = f.read()

    # The program's WebAssembly, which the compiler inlines into its script as a data URI, goes
    # into an element of its own: the page compiles it as soon as it is read (page.js), not after
    # the whole script has been parsed, and without decoding base64 in JavaScript.
    found = WASM_URI.findall(program)
    if len(found) != 1:
        sys.exit(f"{args.program}: expected the program's WebAssembly inlined once, found {len(found)}")
    program = WASM_URI.sub('"data:application/octet-stream;base64,"', program)

    parts = {
        "@ICON@": b64(args.icon),
        "@WASM@": found[0],
        "@FILES@": inline_script(json.dumps(files, ensure_ascii=False)),
        "@PAGE_SCRIPT@": inline_script(script),
        "@PROGRAM@": inline_script(program),
        "@LATER@": later,
    }
    for key in parts:
        if page.count(key) != 1:
            sys.exit(f"{args.template}: expected {key} once")
    # One pass, so nothing inlined is searched for placeholders again.
    page = re.sub("|".join(map(re.escape, parts)), lambda m: parts[m.group(0)], page)
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
