#!/usr/bin/env bash
# What packaging/ ships holds together: the desktop entry and the AppStream metadata pass their
# validators, and the icon and the entry that each names are there.
set -uo pipefail
src=${TARNU_SOURCE_DIR:?}
cd "$src/packaging" || exit 1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate tarnu.desktop || fail "tarnu.desktop does not validate"
else
  echo "SKIP: desktop-file-validate is not installed (scripts/setup installs it)"
fi
icon=$(sed -n 's/^Icon=//p' tarnu.desktop)
[ -f "$icon.png" ] || fail "the desktop entry names the icon '$icon', which packaging/ does not hold"
# A PNG's signature, then its header's width and height (bytes 16 to 23): 256 × 256.
[ "$(head -c 24 "$icon.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a0000000d494844520000010000000100 ] \
  || fail "$icon.png is not a 256 × 256 PNG"

metainfo=(*.metainfo.xml)
if [ ! -f "${metainfo[0]}" ]; then
  fail "packaging/ holds no AppStream metadata"
else
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "${metainfo[0]}" || fail "${metainfo[0]} does not validate"
  else
    echo "SKIP: appstreamcli is not installed (scripts/setup installs it)"
  fi
  launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "${metainfo[0]}")
  [ -f "$launchable" ] || fail "the metadata launches '$launchable', which packaging/ does not hold"
  grep -q "<icon type=\"stock\">$icon</icon>" "${metainfo[0]}" || fail "the metadata names another icon than the entry"
fi

if [ "$failed" = 0 ]; then echo "tst_packaging: passed"; else echo "tst_packaging: failed"; fi
exit "$failed"
