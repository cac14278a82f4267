#!/usr/bin/env bash
# Type-checks the Windows-only code on Linux: every file under src/ that holds a platform
# conditional (_WIN32, Q_OS_WIN) is compiled for the Windows target with MinGW-w64, syntax only,
# against the Linux Qt headers (they switch on _WIN32 by themselves), with the include and -D
# flags of the real build taken from its compile_commands.json. Nothing is linked and Qt's own
# Windows build is not used, so this does not replace a build on Windows.
# Usage: scripts/check-windows.sh [build folder, default build/test]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh windows-check

build=${1:-build/test}
compiler=x86_64-w64-mingw32-g++-posix
[ -f "$build/compile_commands.json" ] ||
  { echo "check-windows: no $build/compile_commands.json; configure the build first" >&2; exit 1; }

mapfile -t files < <(grep -rlE '_WIN32|Q_OS_WIN' src --include='*.cpp' --include='*.h' | sort)
[ ${#files[@]} -gt 0 ] || { echo "check-windows: no Windows-only code found" >&2; exit 1; }

# The Windows build's flags for each file, and the targets whose generated moc files they include.
plan=$(mktemp)
trap 'rm -f "$plan"' EXIT
/usr/bin/python3 - "$build" "$PWD" "${files[@]}" >"$plan" <<'PY'
import json, os, re, shlex, sys

build, root, files = sys.argv[1], sys.argv[2], sys.argv[3:]
entries = {os.path.realpath(e["file"]): e for e in json.load(open(os.path.join(build, "compile_commands.json")))}

# What Qt's CMake package adds to every target on Windows, and what src/CMakeLists.txt adds to
# hc_ui there.
windows_defines = ["-DUNICODE", "-D_UNICODE", "-DWIN32", "-DWIN64", "-DMINGW_HAS_SECURE_API=1"]
hc_ui_defines = ["-DNOMINMAX", "-DWINVER=0x0A00", "-D_WIN32_WINNT=0x0A00"]

seen = set()
for name in files:
    source = os.path.realpath(os.path.join(root, name))
    if source.endswith(".h"):
        source = source[:-2] + ".cpp"  # a header is checked through the file that implements it
    if source in seen:
        continue
    seen.add(source)
    entry = entries.get(source)
    if entry is None:
        sys.exit(f"check-windows: {name} is not compiled in {build}; add it to the build or this check")
    words = shlex.split(entry["command"])[1:]
    flags, skip = [], False
    for word in words:
        if skip:
            skip = False
            continue
        # The precompiled header is the Linux compiler's; each file must stand on its own includes.
        if word in ("-o", "-MF", "-MT", "-MQ", "-include"):
            skip = True
        elif word in ("-c", "-g", "-fPIC", "-MD", "-MMD", "-Winvalid-pch", source, entry["file"]) or word.startswith(("-fsanitize", "-fno-sanitize")):
            pass
        else:
            flags.append(word)
    target = re.search(r"CMakeFiles/([^/]+)\.dir/", entry["command"])
    target = target.group(1) if target else ""
    flags += windows_defines + (hc_ui_defines if target == "hc_ui" else [])
    print(json.dumps({"file": os.path.relpath(source, root), "dir": entry["directory"],
                      "target": target, "flags": flags}))
PY

mapfile -t autogen < <(/usr/bin/python3 -c 'import json,sys; print("\n".join(sorted({json.loads(l)["target"] + "_autogen" for l in sys.stdin if json.loads(l)["target"]})))' <"$plan")
cmake --build "$build" --target "${autogen[@]}" >/dev/null

echo "check-windows: $(wc -l <"$plan") files with $("$compiler" -dumpfullversion) for x86_64-w64-mingw32"
/usr/bin/python3 - "$compiler" "$plan" <<'PY'
import json, os, subprocess, sys
from concurrent.futures import ThreadPoolExecutor

compiler, plan = sys.argv[1], sys.argv[2]
jobs = [json.loads(line) for line in open(plan)]

def check(job):
    run = subprocess.run([compiler, "-fsyntax-only", *job["flags"], os.path.abspath(job["file"])],
                         cwd=job["dir"], capture_output=True, text=True)
    return job["file"], run.returncode, run.stderr

failed = 0
with ThreadPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
    for name, code, errors in pool.map(check, jobs):
        print(("ok      " if code == 0 else "FAILED  ") + name, flush=True)
        if errors:
            sys.stdout.write(errors)
        failed += code != 0
sys.exit(1 if failed else 0)
PY
