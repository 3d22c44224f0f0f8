#!/usr/bin/env python3
"""The layer check: fails when a file of src/ includes a header of a layer it may not use.

A layer is a directory of src/ (src/platform/posix and src/platform/win32 belong to `platform`, and
each of them may include only itself and the interfaces of src/platform/). The allowed arrows are read
from the file that src/CMakeLists.txt writes while configuring, from the same calls that give each
layer's library its link dependencies, so the check and the link lines say the same thing.
Besides the arrows: outside the platform directories and the GUI, no file includes the system's,
curl's, OpenSSL's or wx's headers or tests the platform with a preprocessor condition, and only the
journal layer includes SQLite's.

Usage: check_layers.py <src directory> <arrows file>
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
FOREIGN = re.compile(r'^(windows\.h|win[a-z0-9]*\.h|curl/|openssl/|wx/)')
PLATFORM_TEST = re.compile(r'^\s*#\s*(if|ifdef|ifndef|elif)\b.*\b(_WIN32|_WIN64|__linux__|__unix__|__APPLE__)\b')
PLATFORM_DIRS = ('posix', 'win32')
# SQLite stays behind the journal layer: no other file of the core includes it.
SQLITE = re.compile(r'^sqlite3(ext)?\.h$')
SQLITE_LAYER = 'journal'


def read_arrows(path):
    arrows = {}
    for line in pathlib.Path(path).read_text().splitlines():
        if ':' in line:
            layer, uses = line.split(':', 1)
            arrows[layer.strip()] = set(uses.split())
    return arrows


def layer_of(relative):
    """The layer of a path relative to src/, and the platform directory for the implementations."""
    parts = relative.parts
    if parts[0] == 'platform' and len(parts) > 2 and parts[1] in PLATFORM_DIRS:
        return 'platform', parts[1]
    return parts[0], None


def check_file(path, src, arrows):
    relative = path.relative_to(src)
    layer, platform_dir = layer_of(relative)
    front_end = layer not in arrows
    faults = []
    for number, line in enumerate(path.read_text(encoding='utf-8', errors='replace').splitlines(), 1):
        where = f'src/{relative}:{number}'
        if PLATFORM_TEST.match(line) and platform_dir is None and not front_end:
            faults.append(f'{where}: platform test outside src/platform/<dir>: {line.strip()}')
        match = INCLUDE.match(line)
        if not match:
            continue
        kind, header = match.groups()
        if kind == '<':
            if FOREIGN.match(header) and platform_dir is None and not front_end:
                faults.append(f'{where}: <{header}> belongs to src/platform/<dir> or the GUI')
            if SQLITE.match(header) and layer != SQLITE_LAYER and not front_end:
                faults.append(f'{where}: <{header}> belongs to src/{SQLITE_LAYER}')
            continue
        target = pathlib.PurePosixPath(header)
        if len(target.parts) == 1:
            continue  # a header beside the file (generated or local)
        used, used_dir = layer_of(target)
        if used_dir is not None and used_dir != platform_dir:
            faults.append(f'{where}: "{header}": only src/platform/{used_dir} includes its own headers')
        elif front_end:
            if used != layer and used not in arrows:
                faults.append(f'{where}: "{header}": the core is the only thing a front end includes')
        elif used != layer and used not in arrows[layer]:
            allowed = ', '.join(sorted(arrows[layer])) or 'nothing'
            faults.append(f'{where}: "{header}": {layer} may use {allowed}')
    return faults


def main():
    src = pathlib.Path(sys.argv[1]).resolve()
    arrows = read_arrows(sys.argv[2])
    faults = []
    files = sorted(p for p in src.rglob('*') if p.suffix in ('.cpp', '.h'))
    for path in files:
        faults += check_file(path, src, arrows)
    for fault in faults:
        print(fault)
    if faults:
        print(f'layer check: {len(faults)} include(s) cross a layer the wrong way')
        return 1
    print(f'layer check: {len(files)} files, every include follows the arrows')
    return 0


if __name__ == '__main__':
    sys.exit(main())
