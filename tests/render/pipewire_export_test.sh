#!/usr/bin/env bash
# usage: pipewire_export_test.sh WITH_PIPEWIRE RENDER PLUGIN COMPARE CORRECTION
# The filter-chain that quillmoor-render exports, loaded by a PipeWire process of its own into a
# headless graph, sounds as quillmoor-render renders: noise played into its sink and recorded
# from the null sink that the session manager linked it to is within -60 dB of the rendering.
set -euo pipefail
if [ "${1:-}" != --inside ]; then
  harness=$1
  shift
  exec "$harness" "$0" --inside "$@"
fi
shift
render=$1 plugin=$2 compare=$3 correction=$4
quantum=${WITH_PIPEWIRE_QUANTUM:-1024}

work=$(mktemp -d)
pids=()
stop_all() {
  local pid
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stop_all EXIT
fail() {
  echo "FAILED: $1" >&2
  [ ! -s "$work/host.log" ] || tail -n 20 "$work/host.log" >&2
  exit 1
}
wait_for() { # description test...
  local tries=100 what=$1
  shift
  until "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "$what"
    sleep 0.1
  done
}
linked() { # output port, input port
  pw-link -l | grep -A2 -x "$1" | grep -q -- "|-> $2\$"
}

options=(--plugin "$plugin" --parametric "$correction" --auto-preamp)
# Silence after the noise: a player may drop the last part of a quantum.
sox -R -n -r 48000 -c 2 -e floating-point -b 32 "$work/noise.wav" synth 4 whitenoise vol 0.25 pad 0 0.5
"$render" "${options[@]}" "$work/noise.wav" "$work/reference.wav"
mkdir "$work/host" "$work/host/host.conf.d"
"$render" "${options[@]}" --export-pipewire "$work/host/host.conf.d/quillmoor.conf"

"$(dirname "$0")/../support/filter-chain-host" "$work/host" >"$work/host.log" 2>&1 &
pids+=($!)
for channel in FL FR; do
  wait_for "the session manager did not link quillmoor_export to the default sink" \
    linked "quillmoor_export.output:output_$channel" "test_headphones:playback_$channel"
done
passive() { pw-cli info quillmoor_export.output | grep -q 'node.passive = "true"'; }
wait_for "the playback node is not passive, so the graph could never suspend" passive

pw-record --target test_headphones -P '{ stream.capture.sink = true }' --format f32 --rate 48000 \
  --channels 2 "$work/recording.wav" &
recorder=$!
pids+=($recorder)
wait_for "the recorder did not start" linked test_headphones:monitor_FL "pw-record:input_FL"
pw-play --target quillmoor_export "$work/noise.wav"
sleep 0.5
kill -INT "$recorder"
wait "$recorder" || true
"$compare" "$work/reference.wav" "$work/recording.wav" "$quantum" -60
