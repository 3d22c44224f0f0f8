#!/usr/bin/env python3
"""The layer check: fails when a file includes a header it may not use.

The registry is the file that src/CMakeLists.txt writes while configuring, from the same calls that
give each layer's library its link dependencies, so the check and the link lines say the same thing:
  layer <name>: <layers it uses>          a directory of src/ (one static library)
  front-end <folder>: <front ends it uses> src/ui and the tools, relative to the project root
  harness <folder>:                        benchmarks and fuzz targets
Every directory of src/ is a layer or a front end; one that is neither is a fault, as is a directory
of tools/ with C++ files that is not registered. src/platform/posix and src/platform/win32 belong to
`platform`, and each of them may include only itself and the interfaces of src/platform/.

A layer includes only its own headers and those of the layers it uses. Outside the platform
directories and the front ends, no file includes the system's, curl's, OpenSSL's or wx's headers or
tests the platform with a preprocessor condition, and only the journal layer includes SQLite's. A front
end includes the core's layers and its own files, never a platform directory's files and never another
front end's files unless it is registered as using that front end. A harness may include anything but a
platform directory's files.

Usage: check_layers.py <project root> <registry file>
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
SOURCE_SUFFIXES = ('.cpp', '.h')
REGISTRY_LINE = re.compile(r'^(layer|front-end|harness)\s+(\S+)\s*:(.*)$')


class Registry:
    def __init__(self):
        self.layers = {}  # layer -> the layers it uses
        self.front_ends = {}  # folder -> the front-end folders it uses
        self.harnesses = set()

    @staticmethod
    def read(path):
        registry = Registry()
        for number, line in enumerate(pathlib.Path(path).read_text().splitlines(), 1):
            if not line.strip():
                continue
            match = REGISTRY_LINE.match(line)
            if not match:
                raise SystemExit(f'{path}:{number}: not a registry line: {line}')
            kind, name, uses = match.group(1), match.group(2), set(match.group(3).split())
            if kind == 'layer':
                registry.layers[name] = uses
            elif kind == 'front-end':
                registry.front_ends[name] = uses
            else:
                registry.harnesses.add(name)
        return registry


def layer_of(relative):
    """The layer of a path relative to src/, and the platform directory for the implementations."""
    parts = relative.parts
    if parts[0] == 'platform' and len(parts) > 2 and parts[1] in PLATFORM_DIRS:
        return 'platform', parts[1]
    return parts[0], None


def sources(folder):
    return sorted(p for p in folder.rglob('*') if p.suffix in SOURCE_SUFFIXES and p.is_file())


def check_core_file(path, root, registry):
    relative = path.relative_to(root / 'src')
    layer, platform_dir = layer_of(relative)
    uses = registry.layers[layer]
    faults = []
    for number, line in enumerate(path.read_text(encoding='utf-8', errors='replace').splitlines(), 1):
        where = f'src/{relative}:{number}'
        if PLATFORM_TEST.match(line) and platform_dir is None:
            faults.append(f'{where}: platform test outside src/platform/<dir>: {line.strip()}')
        match = INCLUDE.match(line)
        if not match:
            continue
        kind, header = match.groups()
        if kind == '<':
            if FOREIGN.match(header) and platform_dir is None:
                faults.append(f'{where}: <{header}> belongs to src/platform/<dir> or the GUI')
            if SQLITE.match(header) and layer != SQLITE_LAYER:
                faults.append(f'{where}: <{header}> belongs to src/{SQLITE_LAYER}')
            continue
        target = pathlib.PurePosixPath(header)
        if len(target.parts) == 1:
            continue  # a header beside the file (generated or local)
        used, used_dir = layer_of(target)
        if used_dir is not None and used_dir != platform_dir:
            faults.append(f'{where}: "{header}": only src/platform/{used_dir} includes its own headers')
        elif used != layer and used not in uses:
            allowed = ', '.join(sorted(uses)) or 'nothing'
            faults.append(f'{where}: "{header}": {layer} may use {allowed}')
    return faults


def front_end_of(target, registry):
    """The registered front end whose folder an include names as seen from src/ ("ui/x.h")."""
    folder = f'src/{target.parts[0]}'
    return folder if folder in registry.front_ends else None


def check_outer_file(path, root, folder, registry, owners):
    """A file of a front end (`folder` registered as one) or of a harness (`folder` in harnesses)."""
    relative = path.relative_to(root)
    harness = folder in registry.harnesses
    allowed_front_ends = {folder} | registry.front_ends.get(folder, set())
    faults = []
    for number, line in enumerate(path.read_text(encoding='utf-8', errors='replace').splitlines(), 1):
        where = f'{relative}:{number}'
        match = INCLUDE.match(line)
        if not match or match.group(1) == '<':
            continue
        header = match.group(2)
        target = pathlib.PurePosixPath(header)
        if len(target.parts) == 1:
            if harness or (path.parent / header).exists():
                continue
            # A header found through an include folder: another front end's, or the build's own.
            holders = owners.get(header, set())
            if holders and not holders & allowed_front_ends:
                faults.append(f'{where}: "{header}" is a file of {", ".join(sorted(holders))}, another front end')
            continue
        used, used_dir = layer_of(target)
        if used_dir is not None:
            faults.append(f'{where}: "{header}": only src/platform/{used_dir} includes its own headers')
        elif harness:
            continue
        elif used in registry.layers:
            continue
        elif front_end_of(target, registry) is not None:
            if front_end_of(target, registry) not in allowed_front_ends:
                faults.append(f'{where}: "{header}" is a file of src/{used}, another front end')
        else:
            faults.append(f'{where}: "{header}": a front end includes the core and its own files only')
    return faults


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    registry = Registry.read(sys.argv[2])
    faults = []
    checked = 0

    for folder in sorted(p for p in (root / 'src').iterdir() if p.is_dir()):
        name = folder.name
        if f'src/{name}' in registry.front_ends:
            continue
        if name not in registry.layers:
            if sources(folder):
                faults.append(f'src/{name}: neither a layer nor a front end (register it in src/CMakeLists.txt)')
            continue
        for path in sources(folder):
            faults += check_core_file(path, root, registry)
            checked += 1

    for tool in sorted(p for p in (root / 'tools').iterdir() if p.is_dir()):
        folder = f'tools/{tool.name}'
        if folder not in registry.front_ends and sources(tool):
            faults.append(f'{folder}: a tool that is not registered as a front end (src/CMakeLists.txt)')

    # Which front end holds a file of a given name, to tell another front end's header from the build's.
    owners = {}
    for folder in registry.front_ends:
        for path in sources(root / folder):
            owners.setdefault(path.name, set()).add(folder)
    outer = sorted(registry.front_ends) + sorted(registry.harnesses)
    for folder in outer:
        if not (root / folder).is_dir():
            faults.append(f'{folder}: registered but missing')
            continue
        for path in sources(root / folder):
            faults += check_outer_file(path, root, folder, registry, owners)
            checked += 1

    for fault in faults:
        print(fault)
    if faults:
        print(f'layer check: {len(faults)} fault(s)')
        return 1
    print(f'layer check: {checked} files, every include follows the arrows')
    return 0


if __name__ == '__main__':
    sys.exit(main())
