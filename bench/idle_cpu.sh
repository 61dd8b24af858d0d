#!/usr/bin/env bash
# Measures the processor time the program uses while it waits for a key in its window under
# Xvfb: prints the share of one core over a few seconds of waiting at the image-name prompt.
# Usage: bench/idle_cpu.sh build/korvalumetrika [seconds]
set -euo pipefail
binary=$(realpath "$1")
seconds=${2:-5}
work=$(mktemp -d)
trap 'kill $xvfb $program 2>/dev/null || true; rm -rf "$work"' EXIT
exec 3<> "$work/displayfd"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/displayfd" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/displayfd")"
(cd "$work" && exec "$binary") &
program=$!
xdotool search --sync --name "Korvalumetrika v2.0" >/dev/null
xdotool key Return
sleep 1
ticks() { awk '{print $14 + $15}' "/proc/$program/stat"; }
before=$(ticks)
sleep "$seconds"
after=$(ticks)
hz=$(getconf CLK_TCK)
awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "idle program: %.2f%% of one core over %d s\n", 100 * t / hz / s, s }'
