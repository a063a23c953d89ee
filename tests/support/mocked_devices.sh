# Sourced by the tests that run the tool among devices umockdev mocks.
# needs_umockdev [gi]: skips the test (exit 77) without umockdev-run (with
# gi: also without the library for Debian's Python), or fails it when
# TESSALINK_REQUIRE_UMOCKDEV=1, so that the full test command cannot skip it.
# Then lets a sanitized build run under umockdev's preloaded library, which
# comes first in the list of libraries where the sanitizer wants its own.
needs_umockdev() {
  local missing=""
  command -v umockdev-run > /dev/null || missing="umockdev-run is missing (Debian's umockdev)"
  if [ -z "$missing" ] && [ "${1:-}" = gi ] &&
     ! /usr/bin/python3 -c 'import gi; gi.require_version("UMockdev", "1.0")' 2> /dev/null; then
    missing="Debian's Python cannot load umockdev's library (python3-gi, gir1.2-umockdev-1.0)"
  fi
  if [ -n "$missing" ]; then
    if [ "${TESSALINK_REQUIRE_UMOCKDEV:-}" = 1 ]; then
      echo "FAILED: $missing (TESSALINK_REQUIRE_UMOCKDEV=1; scripts/install-deps all installs it)"
      exit 1
    fi
    echo "SKIPPED: $missing"
    exit 77
  fi
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
}
