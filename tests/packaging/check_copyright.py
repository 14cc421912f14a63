"""Checks an installed copyright file against Debian's machine-readable format.

    check_copyright.py COPYRIGHT LICENSE

The file must parse strictly, give every file of the tree a licence whose
text it carries or finds under /usr/share/common-licenses, put the tree under
the Expat (MIT) licence of the Velmora authors, and carry LICENSE's
permission notice word for word.
"""
import os
import sys

import debian.copyright as dep5

COMMON_LICENSES = "/usr/share/common-licenses"


def main(copyright_path, license_path):
    with open(copyright_path, encoding="utf-8") as f:
        parsed = dep5.Copyright(f, strict=True)
    failures = []

    if parsed.header.upstream_name != "Velmora":
        failures.append(f"Upstream-Name is {parsed.header.upstream_name!r}")

    texts = {p.license.synopsis: p.license.text for p in parsed.all_license_paragraphs()}
    for files in parsed.all_files_paragraphs():
        name = files.license.synopsis
        if not files.license.text and not texts.get(name) and not os.path.exists(f"{COMMON_LICENSES}/{name}"):
            failures.append(f"Files: {' '.join(files.files)} names {name}, whose text is nowhere")

    tree = parsed.find_files_paragraph("src/mathparse/Compiler.cpp")
    if tree is None or tree.license.synopsis != "Expat":
        failures.append("the sources are not under the Expat licence")
    elif "Velmora authors" not in tree.copyright:
        failures.append(f"the sources' copyright is {tree.copyright!r}")

    with open(license_path, encoding="utf-8") as f:
        notice = f.read()
    notice = notice[notice.index("Permission is hereby granted"):]
    if " ".join(texts.get("Expat", "").split()) != " ".join(notice.split()):
        failures.append("the Expat text differs from LICENSE")

    for failure in failures:
        print(f"FAIL: copyright: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
