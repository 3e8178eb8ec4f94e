#!/usr/bin/env python3
"""Writes the installable site: the page as index.html with its manifest and service worker,
the program's WebAssembly and files beside it as they are (files/), the manifest, the icons and the
worker, which keeps every one of these files. The version is a digest of all of them, so any change to any file
makes a new version that the browsers pick up."""
import argparse
import base64
import hashlib
import html
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ICONS = ["icon-192.png", "icon-512.png"]


def read(path, mode="rb"):
    with open(path, mode) as f:
        return f.read()


def write(path, data):
    # Each file whole or not at all: a half-written file would be kept by a worker as it is.
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--page", required=True, help="the single-file page, corvale.html")
    ap.add_argument("--out", required=True, help="the site's folder")
    args = ap.parse_args()

    page = read(args.page).decode("utf-8")
    site_js = read(os.path.join(HERE, "site.js")).decode("utf-8")
    manifest = read(os.path.join(HERE, "manifest.webmanifest"))
    worker = read(os.path.join(HERE, "sw.js")).decode("utf-8")
    json.loads(manifest)  # a broken manifest is an error here, not a site that will not install
    icons = {name: read(os.path.join(HERE, name)) for name in ICONS}

    # The files inlined as base64 go beside the page as they are: read as binary, kept by the
    # worker, and fetched while the program compiles instead of parsed with the page.
    opening = '<script type="application/json" id="corvale-files">'
    start = page.find(opening)
    end = page.find("</script>", start)
    if start < 0 or end < 0:
        sys.exit(f"{args.page}: no corvale-files block")
    inlined = json.loads(page[start + len(opening):end])
    # The site fetches every file before the program starts, those the single file keeps for
    # after its first picture too: from the worker's cache they cost nothing to wait for.
    later = re.compile(r'<script type="application/octet-stream" class="corvale-later" '
                       r'data-asset="([^"]*)">([A-Za-z0-9+/=]*)</script>\n?')
    for name, b64 in later.findall(page):
        inlined["assets"][html.unescape(name)] = b64
    page = later.sub("", page)
    start = page.find(opening)
    end = page.find("</script>", start)
    beside = {}
    for tree in ("assets", "home"):
        for name, b64 in inlined[tree].items():
            if name.startswith("/") or ".." in name.split("/"):
                sys.exit(f"{args.page}: bad file name {name!r}")
            beside[f"files/{tree}/{name}"] = base64.b64decode(b64)
    lists = json.dumps({tree: sorted(inlined[tree]) for tree in ("assets", "home")}, ensure_ascii=False)
    lists = lists.replace("</", "<\\/")  # a script element ends at the first "</script"
    # Their list goes before the page script, which fetches them at once.
    page = page[:start] + page[end + len("</script>"):]
    listed = '<script type="application/json" id="corvale-files" data-fetch="files/">' + lists + "</script>\n"

    # The program's WebAssembly as a file of its own, which the browser compiles as it streams in
    # and, served from the worker's cache, keeps compiled between visits.
    opening = '<script type="application/octet-stream" id="corvale-wasm">'
    start = page.find(opening)
    end = page.find("</script>", start)
    if start < 0 or end < 0:
        sys.exit(f"{args.page}: no corvale-wasm block")
    beside["files/corvale.wasm"] = base64.b64decode(page[start + len(opening):end])
    page = (page[:start] + listed + '<script type="application/octet-stream" id="corvale-wasm" '
            'data-fetch="files/corvale.wasm">' + page[end:])

    digest = hashlib.sha256()
    parts = [page.encode(), site_js.encode(), manifest, worker.encode(), *icons.values()]
    for name in sorted(beside):
        parts += [name.encode(), beside[name]]
    for part in parts:
        digest.update(len(part).to_bytes(8, "little"))
        digest.update(part)
    version = digest.hexdigest()[:16]

    # The page's head is its first part: nothing inlined comes before its end.
    head_end = page.find("</head>")
    if head_end < 0:
        sys.exit(f"{args.page}: no </head>")
    head = "\n".join([
        '<link rel="manifest" href="manifest.webmanifest">',
        '<meta name="theme-color" content="#1c1c1c">',
        '<link rel="apple-touch-icon" href="icon-192.png">',
        '<meta name="apple-mobile-web-app-capable" content="yes">',
        '<meta name="mobile-web-app-capable" content="yes">',
        '<meta name="apple-mobile-web-app-title" content="席替えガチャ">',
        "<script>",
        site_js.replace("@VERSION@", version),
        "</script>",
        "",
    ])
    index = page[:head_end] + head + page[head_end:]

    files = {"index.html": index.encode("utf-8"), "manifest.webmanifest": manifest, **icons, **beside}
    if worker.count("@VERSION@") != 1 or worker.count("@FILES@") != 1:
        sys.exit("sw.js: expected @VERSION@ and @FILES@ once each")
    worker = worker.replace("@VERSION@", version).replace("@FILES@", json.dumps(sorted(files)))

    os.makedirs(args.out, exist_ok=True)
    for name, data in files.items():
        os.makedirs(os.path.dirname(os.path.join(args.out, name)), exist_ok=True)
        write(os.path.join(args.out, name), data)
    # The worker last: a browser that sees the new worker finds every file it names.
    write(os.path.join(args.out, "sw.js"), worker.encode("utf-8"))


if __name__ == "__main__":
    main()
