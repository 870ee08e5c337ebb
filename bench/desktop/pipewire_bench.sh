#!/usr/bin/env bash
# CPU per graph cycle of the Quillmoor sink against PipeWire's own filter-chain with the same
# twelve bands (quillmoor-render --export-pipewire of the same state), at quanta 64, 256 and
# 1024, as PipeWire's profiler times each node; and the latency the sink adds beyond the quantum.
# Runs inside a graph of its own:
#   taskset -c 3 tests/support/with-pipewire bench/desktop/pipewire_bench.sh build/release
set -euo pipefail
build=$(realpath "${1:?usage: pipewire_bench.sh BUILD_DIR}")
source_dir=$(realpath "$(dirname "$0")/../..")
render=$build/tools/quillmoor-render
clap=$build/plugin/Quillmoor.clap
desktop=$build/tools/quillmoor
seconds=${BENCH_SECONDS:-4}

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pw-metadata -n settings 0 clock.force-quantum 0 >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

wait_for_node() {
  for _ in $(seq 100); do
    pw-cli ls Node | grep -q "node.name = \"$1\"" && return 0
    sleep 0.1
  done
  echo "no node $1" >&2
  exit 1
}

"$render" --plugin "$clap" --parametric "$source_dir/examples/headphone-correction.txt" \
  --save-state correction.state
mkdir -p config/quillmoor fc/host.conf.d
cp correction.state config/quillmoor/test_headphones.state
"$render" --plugin "$clap" --state correction.state --export-pipewire fc/host.conf.d/quillmoor.conf
sox -n -r 48000 -c 2 -b 32 -e float noise.wav synth 600 whitenoise vol 0.25

XDG_CONFIG_HOME=$work/config "$desktop" --background --plugin "$clap" 2>quillmoor.log &
pids+=($!)
"$source_dir/tests/support/filter-chain-host" "$work/fc" >filter-chain.log 2>&1 &
pids+=($!)
wait_for_node quillmoor
wait_for_node quillmoor_export

# CPU time of all of a process's threads, in nanoseconds (the scheduler's own count).
cpu_ns() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%.0f\n", sum }'
}

# µs of CPU per graph cycle of the process that runs the sink, while noise plays into it.
cycle_us() { # node pid quantum
  pw-metadata -n settings 0 clock.force-quantum "$3" >/dev/null
  pw-play --target "$1" noise.wav &
  local player=$!
  sleep 1
  local before after
  before=$(cpu_ns "$2")
  sleep "$seconds"
  after=$(cpu_ns "$2")
  kill "$player" 2>/dev/null || true
  wait "$player" 2>/dev/null || true
  awk -v d=$((after - before)) -v s="$seconds" -v q="$3" 'BEGIN { printf "%.2f", d / 1000 / (s * 48000 / q) }'
}

echo "CPU per graph cycle (µs, all threads of the process that runs the sink, ${seconds} s of noise)"
echo "PipeWire $(pipewire --version | sed -n "s/^Linked with libpipewire //p"), on CPUs $(taskset -cp $$ | sed "s/.*: //")"
printf "%-8s %-16s %-16s %-14s %s\n" quantum "Quillmoor sink" "filter-chain" "ratio" "plug-in's process: mean / worst"
for quantum in 64 256 1024; do
  kill "${pids[0]}"
  wait "${pids[0]}" 2>/dev/null || true
  XDG_CONFIG_HOME=$work/config "$desktop" --background --plugin "$clap" 2>>quillmoor.log &
  pids[0]=$!
  wait_for_node quillmoor
  ours=$(cycle_us quillmoor "${pids[0]}" "$quantum")
  theirs=$(cycle_us quillmoor_export "${pids[1]}" "$quantum")
  process=$("$desktop" --status | sed -n 's/^process: .*mean \(.*\) us, worst \(.*\) us/\1 \/ \2 µs/p')
  printf "%-8s %-16s %-16s %-14s %s\n" "$quantum" "$ours" "$theirs" \
    "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf("%.2f", b > 0 ? a / b : 0) }')" "$process"
done

# Latency: an impulse through each sink, recorded in one client from the sink's monitor (its
# input) and the device's monitor (its output) side by side. An IIR cascade answers at once, so
# the first sample clearly above the floor marks the impulse on both sides.
{ head -c $((48000 * 8)) /dev/zero; printf '\x00\x00\x00\x3f\x00\x00\x00\x3f'; head -c $((48000 * 8)) /dev/zero; } >impulse.raw
sox -t f32 -r 48000 -c 2 impulse.raw impulse.wav
first_frame() { # file channel from
  sox "$1" -t f32 -c 1 - remix "$2" | od -An -v -f -w4 |
    awk -v from="$3" 'NR - 1 >= from && ($1 > 1e-3 || $1 < -1e-3) && !found { print NR - 1; found = 1 }'
}
for quantum in 64 256 1024; do
 for sink in quillmoor quillmoor_export; do
  pw-metadata -n settings 0 clock.force-quantum "$quantum" >/dev/null
  sleep 1
  pw-record --target 0 -P '{ node.name = latency_probe }' --format f32 --rate 48000 --channels 2 \
    latency-$sink-$quantum.wav &
  recorder=$!
  wait_for_node latency_probe
  pw-link "$sink":monitor_FL latency_probe:input_FL
  pw-link test_headphones:monitor_FL latency_probe:input_FR
  pw-play --target "$sink" impulse.wav
  sleep 0.5
  kill -INT "$recorder"
  wait "$recorder" || true
  input=$(first_frame latency-$sink-$quantum.wav 1 0)
  output=$(first_frame latency-$sink-$quantum.wav 2 "${input:-0}")
  if [ -z "$input" ] || [ -z "$output" ]; then
    echo "$sink, quantum $quantum: the impulse did not come through"
  else
    echo "$sink, quantum $quantum: the impulse reaches the device $((output - input)) frames after the sink"
  fi
 done
done
