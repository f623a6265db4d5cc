#!/usr/bin/env bash
# The demo on a desktop where something is already running, on a display of its own:
#   - another Tarnu runs for the user: the demo's client hands over to it and quits, and the demo
#     says so and stops, without typing a key into the other client;
#   - port 8187 is taken by another server: the demo stops with a clear message instead of
#     talking to it, and leaves no files of its own behind.
# Runs the built client and server as they are (TARNU_BIN), without building. Needs port 8187.
set -uo pipefail
src=${TARNU_SOURCE_DIR:?}
bin=${TARNU_BIN:?}
for tool in Xvfb xdotool curl; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup installs it)"; exit 77; }
done
if (exec 3<>/dev/tcp/127.0.0.1/8187) 2>/dev/null; then
  echo "SKIP: port 8187 is in use here (a demo running?); these cases need it"
  exit 77
fi

failed=0
fail() { echo "FAIL: $*"; failed=1; }
pass() { echo "PASS: $*"; }

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A display, settings, keyring and runtime folder of the suite's own: the single-instance guard
# lives in the runtime folder, so "another Tarnu" is one this suite starts.
Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"
mkdir -p "$work/config" "$work/data" "$work/runtime" "$work/tmp"
chmod 700 "$work/runtime"
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
export QT_QPA_PLATFORM=xcb
export TARNU_DEMO_BIN=$bin
# A sanitized tree's client checks for leaks as it quits, which is not what these cases look at.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

# ---- Another Tarnu already running ----------------------------------------------------------
# Its "browser" leaves a mark: a key typed into it (Tab, Space) would start its sign-in.
cat >"$work/marking-browser" <<SH
#!/bin/sh
echo "\$1" >>"$work/other-client-signed-in"
SH
chmod +x "$work/marking-browser"
# The demo types through xdotool: the demo sees this one first on its PATH, which notes every key it
# is asked to type before passing the call on. With the demo's own client gone, whatever it typed
# went to the window that has the keyboard: the other client's. The note is written before the
# demo ends, so no wait for the keys to arrive is needed to know.
real_xdotool=$(command -v xdotool)
mkdir -p "$work/shim"
cat >"$work/shim/xdotool" <<SH
#!/bin/sh
case "\$1" in key|keydown|keyup|type) echo "\$*" >>"$work/demo-typed" ;; esac
exec "$real_xdotool" "\$@"
SH
chmod +x "$work/shim/xdotool"
BROWSER=$work/marking-browser TARNU_RESOURCES=$src/resources "$bin/tarnu" &
other=$!
pids+=($other)
# Polled until the window shows; the bound is only for a client that never shows one.
for _ in $(seq 300); do
  xdotool search --all --onlyvisible --pid "$other" --name '^Tarnu$' >/dev/null 2>&1 && break
  kill -0 "$other" 2>/dev/null || break
  sleep 0.1
done
if ! xdotool search --all --onlyvisible --pid "$other" --name '^Tarnu$' >/dev/null 2>&1; then
  fail "the other client's window did not appear"
else
  PATH=$work/shim:$PATH TMPDIR=$work/tmp timeout 60 "$src/scripts/demo" --auto-sign-in >"$work/out1" 2>&1
  code=$?
  if [ "$code" = 0 ] || [ "$code" = 124 ]; then
    fail "the demo went on with another Tarnu running (status $code)"
  elif ! grep -q "another Tarnu is already running" "$work/out1"; then
    fail "the demo did not say that another Tarnu took the launch"
  else
    pass "the demo says that another Tarnu took the launch, and stops"
  fi
  if [ -e "$work/demo-typed" ]; then
    fail "the demo typed into the other client: $(tr '\n' ';' <"$work/demo-typed")"
  elif [ -e "$work/other-client-signed-in" ]; then
    fail "the other client started a sign-in"
  else
    pass "the other client got no keys"
  fi
  kill -0 "$other" 2>/dev/null && pass "the other client runs on" || fail "the other client is gone"
  [ "$failed" = 0 ] || { echo "--- the demo said:"; cat "$work/out1"; }
fi
kill "$other" 2>/dev/null
wait "$other" 2>/dev/null

# ---- Port 8187 taken -------------------------------------------------------------------------
"$bin/tarnu-devserver" --port 8187 --quiet >"$work/stale.out" 2>&1 &
stale=$!
pids+=($stale)
for _ in $(seq 300); do
  grep -q '^listening' "$work/stale.out" && break
  kill -0 "$stale" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q '^listening' "$work/stale.out"; then
  fail "the stale server did not start"
else
  rm -rf "$work/tmp" && mkdir -p "$work/tmp"
  TMPDIR=$work/tmp timeout 60 "$src/scripts/demo" --auto-sign-in >"$work/out2" 2>&1
  code=$?
  if [ "$code" = 0 ] || [ "$code" = 124 ]; then
    fail "the demo went on with port 8187 taken (status $code)"
  elif ! grep -q "port 8187 on 127.0.0.1 is taken" "$work/out2"; then
    fail "the demo did not say that the port is taken"
  else
    pass "the demo stops on a taken port and says so"
  fi
  if xdotool search --name '^Tarnu$' >/dev/null 2>&1; then
    fail "a client was started against the stale server"
  else
    pass "no client was started"
  fi
  if [ -n "$(ls -A "$work/tmp")" ]; then
    fail "the demo left files behind: $(ls -A "$work/tmp")"
  else
    pass "the demo left no files behind"
  fi
  kill -0 "$stale" 2>/dev/null && pass "the other server runs on" || fail "the other server is gone"
  [ "$failed" = 0 ] || { echo "--- the demo said:"; cat "$work/out2"; }
fi

if [ "$failed" = 0 ]; then echo "tst_demo: passed"; else echo "tst_demo: failed"; fi
exit "$failed"
