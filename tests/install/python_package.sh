#!/usr/bin/env bash
# python_package.sh BUILD_DIR SOURCE_DIR VERSION PYTHON: the README's Python
# steps, after the README's install, with PYTHON as the system's python3:
# installs the build with `cmake --install` into $HOME/.local (HOME a scratch
# directory), makes a plain virtual environment and installs the package's
# wheel into it with the README's command (no network: no index), then runs
# the README's Python example against the emulator with neither
# TESSALINK_LIBRARY nor LD_LIBRARY_PATH. Exits 77 (skipped) when PYTHON is
# not there.
set -uo pipefail
build=$1 source=$2 version=$3 python=$4
if [ ! -x "$python" ]; then
  echo "skipped: no Python at '$python' (set TESSALINK_OTHER_PYTHON to a Python that is not Debian's)"
  exit 77
fi
source "$(dirname "$0")/checks.sh"
source "$(dirname "$0")/../support/emulator_process.sh"
export HOME=$work/home
unset TESSALINK_LIBRARY LD_LIBRARY_PATH PYTHONPATH XDG_CONFIG_HOME
export PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1
mkdir -p "$HOME" "$work/bin" "$work/script" "$work/handheld"
ln -s "$python" "$work/bin/python3"
export PATH=$work/bin:$PATH
check "the Python under test is python3" test "$(python3 -c 'import sys; print(sys.executable)')" = "$work/bin/python3"

check "the README's install, into \$HOME/.local" cmake --install "$build" --prefix "$HOME/.local"
libdir=$(cd "$HOME/.local" && dirname "$(find . -name 'libTessalink.so.0' | head -n 1)")
check "the wheel is installed" test -f "$HOME/.local/share/tessalink/python/tessalink-$version-py3-none-any.whl"

# The README's commands of its Python section, as they stand.
readme_block() {  # LANGUAGE: the first block of that language in the Python section
  awk -v fence="\`\`\`$1" '/^## / { section = ($0 == "## Use it from Python") }
    section && $0 == fence && !seen { inside = 1; seen = 1; next } inside && /^```$/ { inside = 0 } inside' \
    "$source/README.md"
}
readme_block sh > "$work/script/install.sh"
readme_block python > "$work/script/example.py"
check "the README has the Python steps" test -s "$work/script/install.sh" -a -s "$work/script/example.py"
(cd "$work/script" && bash -e install.sh) > "$work/pip.log" 2>&1
check "the README's command installs the package offline" test $? -eq 0 || cat "$work/pip.log"
check "the package has the project's version" \
  grep -qx "Version: $version" <<< "$("$work/script/venv/bin/pip" show tessalink 2> /dev/null)"
check "a plain environment: the system's packages are not seen" \
  grep -qx "include-system-site-packages = false" "$work/script/venv/pyvenv.cfg"
installed=$("$work/script/venv/bin/python" -c 'import tessalink; print(tessalink.__file__)')
check "the environment imports its own copy" grep -q "^$work/script/venv/" <<< "$installed"

cd "$work/handheld" && start_emulator "$HOME/.local/bin/tessalink-handheld" --mode 2 && cd - > /dev/null
files=$work/handheld/tessalink-handheld-files  # the emulator's sample files
(cd "$work/script" && venv/bin/python example.py) > "$work/example.out" 2>&1
check "the example runs" test $? -eq 0 || cat "$work/example.out"
check "it lists the handheld's files" grep -q "MEMO.TXT" "$work/example.out"
check "it fetches a file" cmp "$work/script/memo.txt" "$files/MEMO.TXT"
check "it puts a file" test -s "$files/NOTE.TXT"
loaded=$(cd "$work/script" && venv/bin/python -c 'import tessalink; tessalink.hex_to_binary("41")
print(next(line.split()[-1] for line in open("/proc/self/maps") if "libTessalink" in line))')
check "it loads the library the install put in \$HOME/.local" \
  test "$(realpath "$loaded")" = "$(realpath "$HOME/.local/$libdir/libTessalink.so.0")"
# A port that cannot be opened is told in the words of the installed tool's
# port doctor, found beside the library with no variable and not on the PATH.
tool=$(cd "$work/script" && venv/bin/python -c 'from tessalink import _port_doctor; print(_port_doctor.tool())')
check "the package finds the tool the install put in \$HOME/.local" test "$tool" = "$HOME/.local/bin/tessalink"
told=$(cd "$work/script" && venv/bin/python -c 'import tessalink
try:
    tessalink.Link(2, device="/nonexistent/ttyUSB0").list()
except tessalink.NoConnection as error:
    print(error.message)')
check "and tells a missing port in its doctor's words" \
  test "$told" = "no connection: /nonexistent/ttyUSB0: not there (no such file)"

finish_checks
