#!/usr/bin/env bash
# Figures of the window front end under Xvfb: start-up, CPU in the intro, waiting on the title and
# playing level 30 at 2x and fullscreen at 1920 x 1080 and 3840 x 2160, memory, the X server's CPU
# beside the game's; with PulseAudio (bench/setup.sh installs it) the sound server's CPU and the
# speaker's latency and underruns, also under load.
# Usage: bench/window_benchmark.sh [BINARY[=SOURCE_TREE]]...   (default build/release/korvanex)
# Several binaries are measured in turn in the same run, for before/after comparisons; the source
# tree (default: this one) gives the audio output the latency probe is built against.
# KORVANEX_BENCH_RUNS (default 3) runs of KORVANEX_BENCH_SECONDS (default 10) a figure; each figure
# is printed as min / median / max over the runs. KORVANEX_BENCH_ARGS are given to every binary
# (KORVANEX_BENCH_ARGS="--scaling vector" measures the vector display). KORVANEX_BENCH_SOUND_ONLY=1
# measures only the sound path (the real game's and the latency probe's figures).
set -uo pipefail

cd "$(dirname "$0")/.."
repo=$PWD
seconds=${KORVANEX_BENCH_SECONDS:-10}
sound_only=${KORVANEX_BENCH_SOUND_ONLY:-}
runs=${KORVANEX_BENCH_RUNS:-3}
specs=("$@")
((${#specs[@]})) || specs=(build/release/korvanex)
command -v Xvfb >/dev/null || { echo "Xvfb is not installed"; exit 1; }
command -v xdotool >/dev/null || { echo "xdotool is not installed"; exit 1; }

work=$(mktemp -d)
pids=()
game_pid=""
cleanup() {
  touch "$work/stop_keys" "$work/stop_wakeups"
  [[ -n $game_pid ]] && kill -KILL "$game_pid" 2>/dev/null
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"${CXX:-c++}" -std=c++20 -O2 tests/e2e/x_probe.cpp -lX11 -o "$work/x_probe" || exit 1
probe() { "$work/x_probe" "$@"; }

# Starts an X server of the given size (and openbox on it, when there is one, so that fullscreen
# works as on a desktop); sets DISPLAY, and records the server's process as x_pid.NAME.
start_x() {
  local size=$1 name=$2
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/$name.display" 2>/dev/null &
  pids+=($!)
  echo $! >"$work/x_pid.$name"
  for _ in $(seq 100); do [[ -s $work/$name.display ]] && break; sleep 0.05; done
  export DISPLAY=":$(head -n 1 "$work/$name.display" 2>/dev/null)"
  probe ping 2>/dev/null || { echo "could not start Xvfb"; exit 1; }
  if command -v openbox >/dev/null; then
    openbox --sm-disable >/dev/null 2>&1 &
    pids+=($!)
    sleep 0.5
  fi
}

# A private PulseAudio server with a null sink, when PulseAudio is installed.
pulse_pid=""
if command -v pulseaudio >/dev/null && command -v pactl >/dev/null; then
  mkdir -p "$work/pulse"
  export PULSE_RUNTIME_PATH="$work/pulse" PULSE_STATE_PATH="$work/pulse"
  export PULSE_SERVER="unix:$work/pulse/native"
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=no --log-target=stderr \
    -L "module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" \
    -L "module-null-sink sink_name=probe rate=48000" -L "module-always-sink" \
    >"$work/pulse.log" 2>&1 &
  pulse_pid=$!
  pids+=("$pulse_pid")
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
  if pactl info >/dev/null 2>&1; then
    pactl set-default-sink probe >/dev/null
  else
    echo "could not start PulseAudio; measuring with SDL's disk audio"
    pulse_pid=""
  fi
fi

mkdir -p "$work/home"
start_game() {
  local binary=$1
  shift
  local audio=(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null)
  [[ -n $pulse_pid ]] && audio=(SDL_AUDIODRIVER=pulseaudio)
  env HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" \
    XDG_CONFIG_HOME="$work/home/.config" "${audio[@]}" "$binary" ${KORVANEX_BENCH_ARGS:-} "$@" \
    >/dev/null 2>&1 &
  game_pid=$!
}
stop_game() {
  kill -KILL "$game_pid" 2>/dev/null
  wait "$game_pid" 2>/dev/null
  game_pid=""
}
ticks_of() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
# CPU of the game, of the sound server and of the X server (x_pid), in % of one core over the
# given seconds: "GAME SOUND X".
x_pid=""
cpu_percent() {
  local game_before server_before=0 x_before=0 game_after server_after=0 x_after=0
  game_before=$(ticks_of "$game_pid")
  [[ -n $pulse_pid ]] && server_before=$(ticks_of "$pulse_pid")
  [[ -n $x_pid ]] && x_before=$(ticks_of "$x_pid")
  sleep "$1"
  game_after=$(ticks_of "$game_pid")
  [[ -n $pulse_pid ]] && server_after=$(ticks_of "$pulse_pid")
  [[ -n $x_pid ]] && x_after=$(ticks_of "$x_pid")
  awk -v g="$((game_after - game_before))" -v s="$((server_after - server_before))" \
    -v x="$((x_after - x_before))" -v hz="$(getconf CLK_TCK)" -v t="$1" \
    'BEGIN { printf "%.2f %.2f %.2f", 100 * g / hz / t, 100 * s / hz / t, 100 * x / hz / t }'
}
# One of cpu_percent's figures: 1 the game, 2 the sound server, 3 the X server.
figure() { awk -v n="$2" '{print $n}' <<<"$1"; }
# Keys of a busy game at level 30, sent until the file $work/stop_keys appears.
play_keys() {
  rm -f "$work/stop_keys"
  while [[ ! -e $work/stop_keys ]]; do
    xdotool key space keydown KP_6 sleep 0.15 keyup KP_6 key space keydown KP_8 sleep 0.1 \
      keyup KP_8 key space 2>/dev/null
    sleep 0.1
  done
}
# Starts level 30 from the title screen ("N" chooses it) with the sound level "immer" (T turns it
# from "nie"), and plays it with keys.
start_level_30() {
  xdotool key t 2>/dev/null
  sleep 0.3
  xdotool type N 2>/dev/null
  sleep 1
  xdotool key space 2>/dev/null
  play_keys &
  keys_pid=$!
  sleep 1
}
# Thrust held, so that the game sounds throughout while its ship lives (a key pressed meanwhile
# would end the held key's repeat), and a saucer called every two seconds: its siren sounds on by
# itself. Until the file $work/stop_keys appears.
hold_keys() {
  rm -f "$work/stop_keys"
  (while [[ ! -e $work/stop_keys ]]; do
    xdotool keydown KP_8 sleep 2 keyup KP_8 key u 2>/dev/null
  done) &
  keys_pid=$!
}
stop_keys() {
  touch "$work/stop_keys"
  wait "$keys_pid" 2>/dev/null
}
rss_mb() { awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$game_pid/status"; }
# Notes every half second, until the file $work/stop_wakeups appears, the wake-ups so far (the
# times a thread went to sleep by itself) of each of a process's threads whose names match
# PATTERN, as lines "THREAD COUNT" in the file OUT.
watch_wakeups() {
  local pid=$1 pattern=$2 out=$3 task count
  : >"$out"
  while [[ ! -e $work/stop_wakeups ]]; do
    for task in /proc/"$pid"/task/*; do
      grep -Eq "$pattern" "$task/comm" 2>/dev/null || continue
      count=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status" 2>/dev/null)
      [[ -n $count ]] && echo "${task##*/} $count" >>"$out"
    done
    sleep 0.5
  done
}
# The wake-ups a second noted in OUT over SECONDS: every thread's, also of one that ended
# meanwhile (a device closed), added up.
wakeups_rate() {
  awk -v t="$2" '{ if (!($1 in low)) low[$1] = $2; high[$1] = $2 }
    END { for (k in low) n += high[k] - low[k]; printf "%d", n / t }' "$1"
}
# The thread that feeds the card: SDL's, or the game's own on the sound server.
sound_threads='^(SDLAudio|KorvanexSound)'

# Figures: name -> one value per line, per binary.
record() { echo "$3" >>"$work/figures.$1.$2"; }

measure_2x() {
  local index=$1 binary=$2
  local before seen window figures
  # Start-up: from the moment the program is started until the banner is in its window.
  probe first-banner Korvanex 10000 >"$work/seen" &
  local probe_pid=$!
  sleep 0.2
  before=$(date +%s%N)
  start_game "$binary"
  wait "$probe_pid"
  seen=$(cat "$work/seen")
  record "$index" startup "$(((seen - before) / 1000000))"
  sleep 0.5
  figures=$(cpu_percent "$seconds")
  record "$index" intro "$(figure "$figures" 1)"
  record "$index" intro_server "$(figure "$figures" 2)"
  window=$(probe find Korvanex 1000)
  xdotool windowfocus "$window" 2>/dev/null
  xdotool key space  # the title screen, waiting for a key in graphics
  sleep 2
  figures=$(cpu_percent "$seconds")
  record "$index" title "$(figure "$figures" 1)"
  record "$index" title_server "$(figure "$figures" 2)"
  start_level_30
  figures=$(cpu_percent "$seconds")
  stop_keys
  record "$index" play "$(figure "$figures" 1)"
  record "$index" play_server "$(figure "$figures" 2)"
  record "$index" play_x "$(figure "$figures" 3)"
  record "$index" rss_2x "$(rss_mb)"
  stop_game
}

# Fullscreen on the display at hand (NAME: 1080 or 4k): waiting on the title (with WAIT set),
# then playing level 30.
measure_fullscreen() {
  local index=$1 binary=$2 name=$3 wait=${4:-} window figures
  start_game "$binary"
  window=$(probe find Korvanex 10000)
  probe wait-banner "$window" 5000 >/dev/null
  xdotool windowfocus "$window" 2>/dev/null
  xdotool key F11
  sleep 1
  xdotool key space
  sleep 1
  if [[ -n $wait ]]; then
    sleep 1
    figures=$(cpu_percent "$seconds")
    record "$index" "title_$name" "$(figure "$figures" 1)"
    record "$index" "title_${name}_server" "$(figure "$figures" 2)"
  fi
  start_level_30
  figures=$(cpu_percent "$seconds")
  stop_keys
  record "$index" "play_$name" "$(figure "$figures" 1)"
  record "$index" "play_${name}_x" "$(figure "$figures" 3)"
  record "$index" "rss_$name" "$(rss_mb)"
  record "$index" "size_$name" "$(probe colours "$window" | awk '{print $2}')"
  stop_game
}

# The sound path in the real game at 2x: level 30 with all sounds on and thrust held for
# KORVANEX_BENCH_SOUND_SECONDS (default 30): CPU of the game, the sound server and X, the wake-ups
# a second of the game's sound thread, of the whole game and of the server, and the streams the
# game opened at the server; then the gaps in what the game plays, listened to at the sink's
# monitor, and how late its changes from silence to a tone are heard there (the game notes them,
# KORVANEX_SPEAKER_TIMES), on the idle machine and beside a nice-19 load on every core.
sound_seconds=${KORVANEX_BENCH_SOUND_SECONDS:-30}
listen_seconds=${KORVANEX_BENCH_LISTEN_SECONDS:-10}
measure_sound() {
  local index=$1 binary=$2 window figures subscribe_pid
  rm -f "$work/speaker_times"
  KORVANEX_SPEAKER_TIMES=$work/speaker_times start_game "$binary"
  window=$(probe find Korvanex 10000)
  probe wait-banner "$window" 5000 >/dev/null
  xdotool windowfocus "$window" 2>/dev/null
  xdotool key space
  sleep 1
  start_level_30
  stop_keys
  hold_keys
  pactl subscribe >"$work/events" 2>/dev/null &
  subscribe_pid=$!
  rm -f "$work/stop_wakeups"
  local watchers=()
  watch_wakeups "$game_pid" "$sound_threads" "$work/wakeups.thread" &
  watchers+=($!)
  watch_wakeups "$game_pid" . "$work/wakeups.game" &
  watchers+=($!)
  watch_wakeups "$pulse_pid" . "$work/wakeups.server" &
  watchers+=($!)
  figures=$(cpu_percent "$sound_seconds")
  touch "$work/stop_wakeups"
  wait "${watchers[@]}" 2>/dev/null
  kill "$subscribe_pid" 2>/dev/null
  wait "$subscribe_pid" 2>/dev/null
  record "$index" sound_play "$(figure "$figures" 1)"
  record "$index" sound_play_server "$(figure "$figures" 2)"
  record "$index" sound_play_x "$(figure "$figures" 3)"
  record "$index" sound_play_both "$(awk -v g="$(figure "$figures" 1)" -v s="$(figure "$figures" 2)" 'BEGIN { printf "%.2f", g + s }')"
  record "$index" wakeups_thread "$(wakeups_rate "$work/wakeups.thread" "$sound_seconds")"
  record "$index" wakeups_game "$(wakeups_rate "$work/wakeups.game" "$sound_seconds")"
  record "$index" wakeups_server "$(wakeups_rate "$work/wakeups.server" "$sound_seconds")"
  record "$index" new_streams "$(grep -c "'new' on sink-input" "$work/events")"
  if [[ -x $work/latency_probe.$index ]]; then
    local result load_pids=()
    result=$(env KORVANEX_MONITOR=probe.monitor "$work/latency_probe.$index" listen \
      "$listen_seconds" "$work/speaker_times" 2>/dev/null)
    read -r gaps sounded stalls longest after_stalls realtime heard median slowest missed \
      unclear playing playing_heard paused paused_heard <<<"$result"
    record "$index" game_gaps "$gaps"
    record "$index" game_sounded "$sounded"
    record "$index" game_gaps_after_stalls "$after_stalls"
    record_game_latency "$index" "" "$heard" "$median" "$slowest" "$missed" "$unclear" \
      "$playing" "$playing_heard" "$paused" "$paused_heard"
    for _ in $(seq "$(nproc)"); do
      nice -n 19 bash -c "while :; do :; done" &
      load_pids+=($!)
    done
    result=$(env KORVANEX_MONITOR=probe.monitor "$work/latency_probe.$index" listen \
      "$listen_seconds" "$work/speaker_times" 2>/dev/null)
    kill "${load_pids[@]}" 2>/dev/null
    wait "${load_pids[@]}" 2>/dev/null
    read -r gaps sounded stalls longest after_stalls realtime heard median slowest missed \
      unclear playing playing_heard paused paused_heard <<<"$result"
    record_game_latency "$index" _loaded "$heard" "$median" "$slowest" "$missed" "$unclear" \
      "$playing" "$playing_heard" "$paused" "$paused_heard"
    record "$index" game_gaps_loaded "$gaps"
    record "$index" game_sounded_loaded "$sounded"
    record "$index" game_stalls_loaded "$stalls"
    record "$index" game_gaps_after_stalls_loaded "$after_stalls"
  fi
  stop_keys
  stop_game
}

# How late the game's onsets were heard in one listening (figures suffixed $2), where the game
# noted any (a binary without the notes leaves them out).
record_game_latency() {
  local index=$1 suffix=$2 heard=$3 median=$4 slowest=$5 missed=$6 unclear=$7
  [[ -n $heard && $heard != 0 ]] || return
  # After a silence the stream played through, and after one long enough to pause it.
  [[ ${9:-0} != 0 ]] && record "$index" "game_latency_playing$suffix" "$8"
  [[ ${11:-0} != 0 ]] && record "$index" "game_latency_paused$suffix" "${10}"
  record "$index" "game_latency$suffix" "$median"
  record "$index" "game_latency_max$suffix" "$slowest"
  record "$index" "game_onsets$suffix" "$heard"
  record "$index" "game_onsets_missed$suffix" "$missed"
  record "$index" "game_onsets_unclear$suffix" "$unclear"
}

# The latency probe, built against each binary's source tree.
build_latency_probe() {
  local index=$1 tree=$2
  [[ -n $pulse_pid ]] || return 1
  # The output's own helpers, where its tree has them.
  local sources=() name folder
  for name in audio_output audio_thread_priority pulse_playback; do
    for folder in "$tree/src/window/audio" "$tree/src/window"; do
      [[ -f $folder/$name.cpp ]] && { sources+=("$folder/$name.cpp"); break; }
    done
  done
  "${CXX:-c++}" -std=c++20 -O2 -I"$tree/src" -I"$repo/src" bench/window/speaker_latency_probe.cpp \
    "${sources[@]}" $(pkg-config --cflags --libs sdl2 libpulse-simple) \
    -pthread -o "$work/latency_probe.$index" 2>"$work/probe_build.$index.log"
}
measure_latency() {
  local index=$1 result
  result=$(env SDL_AUDIODRIVER=pulseaudio KORVANEX_MONITOR=probe.monitor \
    "$work/latency_probe.$index" 30 10 1 2>/dev/null) || return
  read -r low median high gaps heard stalls longest after_stalls realtime sound_realtime cold \
    closed streams <<<"$result"
  record "$index" latency "$median"
  record "$index" latency_max "$high"
  # A sound after a silence long enough to close the stream, when it did.
  [[ $closed == 1 ]] && record "$index" latency_cold "$cold"
  record "$index" gaps "$gaps"
  record "$index" gaps_after_stalls "$after_stalls"
  # The same beside a load on every core at ordinary priority, as stress(1) makes it. The server
  # runs ahead of it as a desktop's does (its own threads at real-time priority where it may).
  local load_pids=()
  for _ in $(seq "$(nproc)"); do
    bash -c "while :; do :; done" &
    load_pids+=($!)
  done
  result=$(env SDL_AUDIODRIVER=pulseaudio KORVANEX_MONITOR=probe.monitor \
    "$work/latency_probe.$index" 20 10 0 2>/dev/null)
  kill "${load_pids[@]}" 2>/dev/null
  wait "${load_pids[@]}" 2>/dev/null
  read -r low median high gaps heard stalls longest after_stalls realtime sound_realtime cold \
    closed streams <<<"$result"
  record "$index" latency_loaded "$median"
  record "$index" gaps_loaded "$gaps"
  # The machine's own stalls meanwhile (see the probe), and the gaps that came right after one.
  record "$index" stalls_loaded "$stalls"
  record "$index" longest_stall_loaded "$longest"
  record "$index" gaps_after_stalls_loaded "$after_stalls"
  local feeding
  case $sound_realtime in
    1) feeding=real-time ;;
    0) feeding=ordinary ;;
    *) feeding=unknown ;;
  esac
  record "$index" sound_thread "$feeding"
}

binaries=()
trees=()
for spec in "${specs[@]}"; do
  binary=${spec%%=*}
  tree=$repo
  [[ $spec == *=* ]] && tree=${spec#*=}
  [[ -x $binary ]] || { echo "no binary at $binary (build it first)"; exit 1; }
  binaries+=("$binary")
  trees+=("$tree")
done

probes=()
for i in "${!binaries[@]}"; do
  build_latency_probe "$i" "${trees[$i]}" && probes+=("$i")
done
# The null sink's pace held short throughout (see the probe's "hold"), so that a stream started
# after a silence is played at once as by a card.
if ((${#probes[@]})); then
  KORVANEX_MONITOR=probe.monitor "$work/latency_probe.${probes[0]}" hold >/dev/null 2>&1 &
  pids+=($!)
fi

display_2x=""
display_1080=""
display_4k=""
for run in $(seq "$runs"); do
  for i in "${!binaries[@]}"; do
    [[ -z $display_2x ]] && { start_x 1600x1200 small; display_2x=$DISPLAY; }
    export DISPLAY=$display_2x
    x_pid=$(cat "$work/x_pid.small")
    [[ -z $sound_only ]] && measure_2x "$i" "${binaries[$i]}"
    [[ -n $pulse_pid ]] && measure_sound "$i" "${binaries[$i]}"
    [[ -n $sound_only ]] && continue
    [[ -z $display_1080 ]] && { start_x 1920x1080 full_hd; display_1080=$DISPLAY; }
    export DISPLAY=$display_1080
    x_pid=$(cat "$work/x_pid.full_hd")
    measure_fullscreen "$i" "${binaries[$i]}" 1080 wait
    [[ -z $display_4k ]] && { start_x 3840x2160 large; display_4k=$DISPLAY; }
    export DISPLAY=$display_4k
    x_pid=$(cat "$work/x_pid.large")
    measure_fullscreen "$i" "${binaries[$i]}" 4k
  done
  x_pid=""
  for i in "${probes[@]}"; do measure_latency "$i"; done
done

# min / median / max of a figure's values.
spread() {
  [[ -s $1 ]] || { echo "-"; return; }
  sort -g "$1" | awk '{ v[NR] = $1 } END { printf "%s / %s / %s", v[1], v[int((NR + 1) / 2)], v[NR] }'
}
audio="SDL's disk audio"
[[ -n $pulse_pid ]] && audio="PulseAudio $(pulseaudio --version | awk '{print $2}'), null sink"
echo "window benchmark: Xvfb 1600x1200 (window 1280x960), 1920x1080 and 3840x2160 fullscreen$(command -v openbox >/dev/null && echo ' (openbox)'); $audio"
echo "each figure min / median / max over $runs runs of $seconds s${KORVANEX_BENCH_ARGS:+; korvanex $KORVANEX_BENCH_ARGS}"
for i in "${!binaries[@]}"; do
  f="$work/figures.$i"
  echo "${binaries[$i]}:"
  echo "  start to first intro picture (ms):        $(spread "$f.startup") (goal < 150)"
  echo "  CPU in the intro, game (%):               $(spread "$f.intro") (goal <= 1.2)"
  echo "  CPU waiting on the title, game (%):       $(spread "$f.title") (goal <= 1 with server)"
  echo "  the same fullscreen at 1920x1080 (%):     $(spread "$f.title_1080") (goal <= 1 with server; size $(tail -n 1 "$f.size_1080" 2>/dev/null))"
  echo "  CPU playing level 30 at 2x, game (%):     $(spread "$f.play") (goal <= 3)"
  echo "  the same fullscreen at 1920x1080 (%):     $(spread "$f.play_1080") (goal <= 3; vector <= 2.5)"
  echo "  the same fullscreen at 3840x2160 (%):     $(spread "$f.play_4k") (goal <= 3; size $(tail -n 1 "$f.size_4k" 2>/dev/null))"
  echo "  X server CPU playing at 2x / 1080 / 4K:   $(spread "$f.play_x") | $(spread "$f.play_1080_x") | $(spread "$f.play_4k_x")"
  echo "  memory at 2x / 1080 / 4K (RSS, MB):       $(spread "$f.rss_2x") | $(spread "$f.rss_1080") | $(spread "$f.rss_4k") (goal 4K <= 40; vector <= 60)"
  if [[ -n $pulse_pid ]]; then
    echo "  sound server CPU, intro (%):              $(spread "$f.intro_server")"
    echo "  sound server CPU, title (%):              $(spread "$f.title_server") | 1080: $(spread "$f.title_1080_server") (goal game + server <= 1)"
    echo "  sound server CPU, playing at 2x (%):      $(spread "$f.play_server")"
    echo "  speaker change to sound, median (ms):     $(spread "$f.latency") (goal <= 15)"
    echo "  speaker change to sound, slowest (ms):    $(spread "$f.latency_max") (goal <= 20)"
    echo "  the same after a long silence (ms):       $(spread "$f.latency_cold") (the stream closed and opened again)"
    echo "  gaps in a 10 s siren, idle machine:       $(spread "$f.gaps") (goal 0; right after a stall of the machine: $(spread "$f.gaps_after_stalls"))"
    echo "  beside a load on every core: median ms $(spread "$f.latency_loaded"), gaps $(spread "$f.gaps_loaded") (goal 0; the card fed by a thread at $(tail -n 1 "$f.sound_thread" 2>/dev/null) priority)"
    echo "    the machine's stalls of 2 ms or more meanwhile: $(spread "$f.stalls_loaded"), the longest (ms) $(spread "$f.longest_stall_loaded"), gaps right after one $(spread "$f.gaps_after_stalls_loaded")"
    echo "  the real game, level 30 at 2x with thrust held for $sound_seconds s:"
    echo "    CPU game + sound server (%):            $(spread "$f.sound_play_both") (goal <= 3; game $(spread "$f.sound_play"), server $(spread "$f.sound_play_server"))"
    echo "    X server CPU meanwhile (%):             $(spread "$f.sound_play_x")"
    echo "    wake-ups a second, sound thread:        $(spread "$f.wakeups_thread")"
    echo "    wake-ups a second, whole game:          $(spread "$f.wakeups_game")"
    echo "    wake-ups a second, sound server:        $(spread "$f.wakeups_server")"
    echo "    new streams at the server:              $(spread "$f.new_streams") (goal <= 1)"
    echo "    gaps in its sound, idle ($listen_seconds s):         $(spread "$f.game_gaps") (goal 0; sounding s $(spread "$f.game_sounded"); right after a stall $(spread "$f.game_gaps_after_stalls"))"
    echo "    the same beside a nice-19 load:         $(spread "$f.game_gaps_loaded") (sounding s $(spread "$f.game_sounded_loaded"); stalls $(spread "$f.game_stalls_loaded"), gaps right after one $(spread "$f.game_gaps_after_stalls_loaded"))"
    echo "    its change to sound, median (ms), idle:  $(spread "$f.game_latency") (goal <= 15; slowest $(spread "$f.game_latency_max"), goal <= 20)"
    echo "      after a short silence $(spread "$f.game_latency_playing"), after one that paused the stream $(spread "$f.game_latency_paused")"
    echo "      onsets heard $(spread "$f.game_onsets"), not heard within 100 ms $(spread "$f.game_onsets_missed"), left out (another sound still playing) $(spread "$f.game_onsets_unclear")"
    echo "    the same beside a nice-19 load:         $(spread "$f.game_latency_loaded") (slowest $(spread "$f.game_latency_max_loaded"))"
    echo "      after a short silence $(spread "$f.game_latency_playing_loaded"), after one that paused the stream $(spread "$f.game_latency_paused_loaded")"
    echo "      onsets heard $(spread "$f.game_onsets_loaded"), not heard within 100 ms $(spread "$f.game_onsets_missed_loaded"), left out $(spread "$f.game_onsets_unclear_loaded")"
  fi
done
