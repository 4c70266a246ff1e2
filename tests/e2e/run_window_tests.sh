#!/usr/bin/env bash
# End-to-end test of the game's window under a real X server: intro, keys, boss key, closing, bad input.
# Usage: run_window_tests.sh PATH_TO_KORVANEX
set -uo pipefail

binary=${1:?usage: run_window_tests.sh PATH_TO_KORVANEX}
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "skipped: Xvfb is not installed"
  exit 0
fi
for tool in xdotool openbox setxkbmap xset xmodmap "${CXX:-c++}"; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "FAIL: $tool is missing (scripts/setup.sh installs it)"
    exit 1
  fi
done

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
failures=0

cleanup() {
  [[ -n $game_pid ]] && kill -KILL "$game_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  if [[ -n ${KORVANEX_E2E_KEEP:-} ]]; then echo "kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

pass() { echo "ok: $*"; }
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The probe: finds the window, reads its colours, sends it a close request.
if ! "${CXX:-c++}" -std=c++20 -O1 "$here/x_probe.cpp" -lX11 -o "$work/x_probe" 2>"$work/probe.log"; then
  cat "$work/probe.log"
  echo "FAIL: could not build the X probe (needs libx11-dev)"
  exit 1
fi
probe() { "$work/x_probe" "$@"; }
if ! "${CXX:-c++}" -std=c++20 -O1 "$here/audio_probe.cpp" -o "$work/audio_probe" 2>"$work/probe.log"; then
  cat "$work/probe.log"
  echo "FAIL: could not build the audio probe"
  exit 1
fi

# An X server of our own on a display number it finds free itself (no race with other runs). It
# must not reset when its last client goes, or a keyboard layout set between games is lost again.
Xvfb -displayfd 3 -noreset -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s $work/display ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.05
done
export DISPLAY=":$(head -n 1 "$work/display" 2>/dev/null)"
if [[ $DISPLAY == ":" ]] || ! probe ping 2>/dev/null; then
  cat "$work/xvfb.log"
  echo "FAIL: could not start Xvfb"
  exit 1
fi

home="$work/home"
mkdir -p "$home"

# Starts the game with its own home, the disk audio driver writing to $work/NAME.raw; the words
# after NAME go before the program (env ...), the array game_args after it.
game_args=()
data_home=$home/.local/share
start_game() {
  local name=$1
  shift
  # A sanitizer build would fail on the desktop bus library's own leak.
  env HOME="$home" XDG_DATA_HOME="$data_home" XDG_CONFIG_HOME="$home/.config" \
    SDL_AUDIODRIVER=disk \
    SDL_DISKAUDIOFILE="$work/$name.raw" LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0" \
    "$@" "$binary" "${game_args[@]}" >"$work/$name.out" 2>"$work/$name.err" &
  game_pid=$!
}

# Waits up to $1 seconds for the game to end; sets exit_code (124 when it did not end).
wait_exit() {
  local deadline=$((SECONDS + $1))
  while kill -0 "$game_pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
  if kill -0 "$game_pid" 2>/dev/null; then
    # SIGKILL: the game takes SIGTERM as a close request, which a hung game would not answer.
    kill -KILL "$game_pid" 2>/dev/null
    wait "$game_pid" 2>/dev/null
    exit_code=124
  else
    wait "$game_pid"
    exit_code=$?
  fi
  game_pid=""
}

# Finds the game's window and waits for the intro's banner; sets window.
window_with_banner() {
  window=$(probe find Korvanex 10000) || {
    fail "$1: no window titled Korvanex appeared"
    return 1
  }
  if ! probe wait-banner "$window" 5000 >"$work/banner.txt"; then
    fail "$1: the intro's banner (colours 11-15 on black) is not in the window: $(cat "$work/banner.txt")"
    return 1
  fi
  xdotool windowfocus "$window" 2>/dev/null
  return 0
}

# 1. The intro is on screen at twice the size, a key ends it, Ctrl+Esc ends the program.
start_game intro
if window_with_banner intro; then
  pass "intro: banner pixels in the window"
  size=$(probe colours "$window" | awk '{print $2}')
  [[ $size == 1280x960 ]] && pass "intro: window is 1280x960" || fail "intro: window is $size"
  icon=$(xprop -id "$window" _NET_WM_ICON 2>&1 | head -n 1)
  [[ $icon == *"Icon (64 x 64)"* ]] && pass "intro: the window has the game's icon" ||
    fail "intro: no window icon: $icon"
  # Smaller than the screen, lines of the picture would drop out: the window asks the desktop for
  # at least 640 x 480 (the Xvfb screen is larger).
  hints=$(xprop -id "$window" WM_NORMAL_HINTS 2>&1)
  [[ $hints == *"minimum size: 640 by 480"* ]] && pass "intro: the window is at least 640x480" ||
    fail "intro: minimum size hint: $(echo "$hints" | tr '\n' ' ')"
  xdotool key space
  if probe wait-no-banner "$window" 5000 >/dev/null; then
    pass "intro: a key ends it"
  else
    fail "intro: still on screen after a key"
  fi
  if kill -0 "$game_pid" 2>/dev/null; then
    sleep 0.3
    xdotool keydown ctrl key Escape
    wait_exit 10
    xdotool keyup ctrl
  else
    wait_exit 1
  fi
  [[ $exit_code == 0 ]] && pass "Ctrl+Esc: program ended with exit code 0" ||
    fail "Ctrl+Esc: exit code $exit_code; stderr: $(cat "$work/intro.err")"
  [[ -s $work/intro.raw ]] && pass "speaker: the disk audio driver got samples" ||
    fail "speaker: no audio written"
else
  wait_exit 1
fi

# 2. Closing the window during the intro is the boss key: the normal way out, exit code 0.
start_game close_intro
if window_with_banner close_intro; then
  probe close "$window"
  wait_exit 10
  [[ $exit_code == 0 ]] && pass "closing the window in the intro: exit code 0" ||
    fail "closing the window in the intro: exit code $exit_code"
else
  wait_exit 1
fi

# 3. In a game: a flood of keys, resizing to 1 x 1 and huge, fullscreen on and off, then closing.
start_game close_game
if window_with_banner close_game; then
  xdotool key space
  sleep 0.5
  xdotool key space
  sleep 0.5
  xdotool key --delay 1 KP_4 KP_4 KP_6 KP_8 space space space KP_Add Tab c b 1 3 2 KP_5 KP_0 \
    Return Escape space Left Right Up Down a b c d e f g h i j k l m n o p q r s t u v w x y z
  xdotool windowsize "$window" 1 1
  sleep 0.2
  xdotool windowsize "$window" 6000 5000
  sleep 0.2
  xdotool key F11
  sleep 0.2
  xdotool key alt+Return
  sleep 0.2
  xdotool windowsize "$window" 800 500
  sleep 0.3
  if kill -0 "$game_pid" 2>/dev/null; then
    pass "bad input: the game goes on"
    colours=$(probe colours "$window")
    [[ $colours == "size 800x500 "* ]] && pass "resizing: the window follows" ||
      fail "resizing: $colours"
  else
    fail "bad input: the game ended; stderr: $(cat "$work/close_game.err")"
  fi
  probe close "$window"
  wait_exit 10
  [[ $exit_code == 0 ]] && pass "closing the window in a game: exit code 0" ||
    fail "closing the window in a game: exit code $exit_code"
else
  wait_exit 1
fi

# 4. The speaker: with the sound level at "immer", one thrust sounds 100 Hz for three ticks.
# Plays one thrust in a game; the tones heard go to $work/NAME.tones (start_ms duration_ms hz peak).
play_thrust() {
  local name=$1
  start_game "$name"
  if ! window_with_banner "$name"; then
    wait_exit 1
    return 1
  fi
  xdotool key space
  probe wait-no-banner "$window" 5000 >/dev/null # the title screen, which drops waiting keys
  sleep 0.3
  xdotool key t # the sound level goes from "nie" to "immer"
  sleep 0.2
  xdotool key space
  sleep 1.5
  # The X server starts with Num Lock off: the keypad still steers by the game's own Num Lock.
  xdotool keydown KP_8
  sleep 0.1
  xdotool keyup KP_8
  sleep 0.5
  xdotool keydown ctrl key Escape
  wait_exit 10
  xdotool keyup ctrl
  "$work/audio_probe" "$work/$name.raw" >"$work/$name.tones" 2>/dev/null
  return 0
}
# The loudest thrust tone's peak in $work/NAME.tones (empty when there is none): a 100 Hz tone of
# 3 ticks (165 ms; longer only when frames come late on a busy machine).
thrust_peak() {
  awk '$3 >= 90 && $3 <= 110 && $2 >= 140 && $2 <= 330 && $4 > peak { peak = $4 }
       END { if (peak > 0) print peak }' "$work/$1.tones"
}
if play_thrust sound; then
  full_peak=$(thrust_peak sound)
  # Moderate in level at full volume.
  if [[ -n $full_peak ]] && awk -v p="$full_peak" 'BEGIN { exit !(p < 0.5) }'; then
    pass "speaker: a thrust is 100 Hz for three ticks"
  else
    fail "speaker: no thrust tone in the sound; tones: $(tr '\n' ';' <"$work/sound.tones")"
  fi
fi

# 5. A store file that fails its check: "Datei zerstört!" on standard error, exit code 1, and the
# message stays in the window until a key.
store=$(find "$home" -type f -name '*.dat' 2>/dev/null | head -n 1)
if [[ -n $store ]]; then
  # The first place's points (behind the file's 50-byte head, the 4-byte marker, the name's length
  # and 10 name bytes), which the checksum covers.
  printf '\x5A' | dd of="$store" bs=1 seek=65 conv=notrunc status=none
  start_game damaged
  if window_with_banner damaged; then
    xdotool key space
    for _ in $(seq 50); do
      grep -q "Datei zerst" "$work/damaged.err" && break
      sleep 0.1
    done
    if grep -q "Datei zerstört!" "$work/damaged.err"; then
      pass "damaged store: \"Datei zerstört!\" on standard error"
      sleep 0.5
      kill -0 "$game_pid" 2>/dev/null && pass "damaged store: the message stays in the window" ||
        fail "damaged store: the window closed at once"
      xdotool key space
    else
      fail "damaged store: no message; stderr: $(cat "$work/damaged.err")"
    fi
    wait_exit 10
    [[ $exit_code == 1 ]] && pass "damaged store: exit code 1" ||
      fail "damaged store: exit code $exit_code"
  else
    wait_exit 1
  fi
else
  echo "note: no store file was written, the damaged-store case is left out"
fi

# 6. No sound device: the game runs silently, and says nothing about it.
start_game no_sound env SDL_AUDIODRIVER=no-such-driver XDG_DATA_HOME="$work/fresh"
if window_with_banner no_sound; then
  probe close "$window"
  wait_exit 10
  if [[ $exit_code == 0 && ! -s $work/no_sound.err ]]; then
    pass "no sound device: the game runs, silently and without a message"
  else
    fail "no sound device: exit code $exit_code; stderr: $(cat "$work/no_sound.err")"
  fi
else
  wait_exit 1
fi

# 7. No display at all: "VGA fehlt !" on standard error, exit code 1, whichever driver SDL falls
# back to (without a display it would pick one that draws into memory, and the game ran unseen).
no_display_cases=(
  "no DISPLAY|env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"
  "DISPLAY pointing nowhere|env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:59999"
  "no DISPLAY, X11 asked for|env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11"
)
for entry in "${no_display_cases[@]}"; do
  label=${entry%%|*}
  # shellcheck disable=SC2086 # the prefix is split into words on purpose
  start_game no_display ${entry#*|} XDG_DATA_HOME="$work/fresh"
  wait_exit 10
  if [[ $exit_code == 1 ]] && grep -q "VGA fehlt !" "$work/no_display.err"; then
    pass "$label: \"VGA fehlt !\" and exit code 1"
  else
    fail "$label: exit code $exit_code; stderr: $(cat "$work/no_display.err")"
  fi
done
# A driver that draws into memory is used when it is asked for by name.
start_game offscreen env -u DISPLAY SDL_VIDEODRIVER=offscreen XDG_DATA_HOME="$work/fresh"
sleep 2
if kill -0 "$game_pid" 2>/dev/null; then
  pass "SDL_VIDEODRIVER=offscreen: the game runs"
else
  fail "SDL_VIDEODRIVER=offscreen: the game ended; stderr: $(cat "$work/offscreen.err")"
fi
kill -KILL "$game_pid" 2>/dev/null
wait "$game_pid" 2>/dev/null
game_pid=""

# 8. The command line and the settings file: --scale, a size the player gives the window is kept
# and comes back, an option wins for its run only, a damaged line is reported once, --fullscreen,
# loudness and silence, and a settings file that cannot be written leaves the high scores alone.
config=$home/.config/korvanex/korvanex.conf
data_home=$work/settings_data # a store file that passes its check
window_size() { probe colours "$window" | awk '{print $2}'; }
# Starts the game with these options and waits for its window; sets window.
start_with() {
  local name=$1
  shift
  game_args=("$@")
  start_game "$name"
  game_args=()
  window_with_banner "$name"
}
close_game() {
  probe close "$window"
  wait_exit 10
}
if start_with scale --scale 1; then
  [[ $(window_size) == 640x480 ]] && pass "--scale 1: the window is 640x480" ||
    fail "--scale 1: the window is $(window_size)"
  xdotool windowsize "$window" 800 600
  sleep 0.5
  close_game
  if grep -qx "window_width = 800" "$config" && grep -qx "window_height = 600" "$config"; then
    pass "settings: the size the player gave the window is kept"
  else
    fail "settings: the window's size is not in the file: $(tr '\n' '|' <"$config" 2>/dev/null)"
  fi
else
  wait_exit 1
fi
if start_with remembered; then
  [[ $(window_size) == 800x600 ]] && pass "settings: the kept size comes back" ||
    fail "settings: the window is $(window_size), not the kept 800x600"
  close_game
else
  wait_exit 1
fi
echo "volume = loud" >>"$config"
if start_with scale_once --scale 1; then
  [[ $(window_size) == 640x480 ]] && pass "--scale wins over the kept size" ||
    fail "--scale 1 with a kept size: the window is $(window_size)"
  close_game
  reports=$(grep -c "volume 'loud'" "$work/scale_once.err")
  [[ $reports == 1 && $exit_code == 0 ]] &&
    pass "settings: a damaged line is reported once and the game runs" ||
    fail "settings: damaged line reported $reports times, exit code $exit_code"
  grep -qx "window_width = 800" "$config" && pass "settings: --scale is not kept" ||
    fail "settings: --scale changed the kept size: $(tr '\n' '|' <"$config")"
else
  wait_exit 1
fi
# A scale bigger than the screen (1600 x 1200 here, title bar included) takes the largest that
# fits, and standard error says so.
if start_with scale_too_big --scale 3; then
  [[ $(window_size) == 1280x960 ]] && pass "--scale 3 on a 1600x1200 screen: the window is 1280x960" ||
    fail "--scale 3 on a 1600x1200 screen: the window is $(window_size)"
  close_game
  grep -qE "^korvanex: --scale 3 \(1920 x 1440\) does not fit .*; using --scale 2 \(1280 x 960\)$" \
    "$work/scale_too_big.err" && pass "--scale 3: standard error says it took 2" ||
    fail "--scale 3: standard error: $(tr '\n' '|' <"$work/scale_too_big.err")"
else
  wait_exit 1
fi
# Fullscreen is the window manager's to grant: one runs for this case only.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
openbox_pid=$!
sleep 0.5
if start_with fullscreen --fullscreen; then
  sleep 0.5
  [[ $(window_size) == 1600x1200 ]] && pass "--fullscreen: the window covers the screen" ||
    fail "--fullscreen: the window is $(window_size)"
  close_game
  grep -qx "fullscreen = no" "$config" && pass "settings: --fullscreen is not kept" ||
    fail "settings: --fullscreen was kept"
else
  wait_exit 1
fi
kill "$openbox_pid" 2>/dev/null
wait "$openbox_pid" 2>/dev/null
game_args=(--volume 25)
if play_thrust quiet && [[ -n ${full_peak:-} ]]; then
  quiet_peak=$(thrust_peak quiet)
  if [[ -n $quiet_peak ]] && awk -v q="$quiet_peak" -v f="$full_peak" \
    'BEGIN { exit !(q > 0.2 * f && q < 0.3 * f) }'; then
    pass "--volume 25: the thrust is a quarter as loud ($quiet_peak against $full_peak)"
  else
    fail "--volume 25: thrust peak '$quiet_peak' against '$full_peak'"
  fi
fi
game_args=(--mute)
if play_thrust muted; then
  [[ ! -s $work/muted.raw ]] && pass "--mute: no sound at all" ||
    fail "--mute: sound was played: $(tr '\n' ';' <"$work/muted.tones")"
fi
game_args=()
mkdir -p "$work/unreadable/korvanex/korvanex.conf" # a folder where the file should be
start_game unreadable env XDG_CONFIG_HOME="$work/unreadable"
if window_with_banner unreadable; then
  close_game
  if [[ $exit_code == 0 ]] && grep -q "cannot read" "$work/unreadable.err" &&
    ! grep -q "cannot write" "$work/unreadable.err"; then
    pass "settings that cannot be read: reported, the game runs, nothing is written over them"
  else
    fail "settings that cannot be read: exit code $exit_code; stderr: $(cat "$work/unreadable.err")"
  fi
else
  wait_exit 1
fi
store=$(find "$data_home" -type f -name '*.dat' 2>/dev/null | head -n 1)
store_sum=$(md5sum <"$store" 2>/dev/null)
start_game unwritable env XDG_CONFIG_HOME="$home/blocker"
: >"$home/blocker" # a plain file where the settings folder would have to be made
if window_with_banner unwritable; then
  xdotool key space
  sleep 0.5
  xdotool key t # an option changed on the title screen: the store file is written
  sleep 0.3
  xdotool keydown ctrl key Escape
  wait_exit 10
  xdotool keyup ctrl
  if [[ $exit_code == 0 ]] && grep -q "cannot write the settings" "$work/unwritable.err"; then
    pass "settings that cannot be written: reported, exit code 0"
  else
    fail "settings that cannot be written: exit code $exit_code; stderr: $(cat "$work/unwritable.err")"
  fi
  [[ -n $store && $(md5sum <"$store") != "$store_sum" ]] &&
    pass "settings that cannot be written: the store file is still written" ||
    fail "settings that cannot be written: the store file did not change"
else
  wait_exit 1
fi

# 9. Keys by position on four keyboard layouts, with real key codes (evdev: 65 space, 19 and 11
# the digits 0 and 2 of the top row, 80 keypad 8, 37 the left Ctrl, 96 F12); the letter T and
# Esc by what the layout types. A fresh store plays the duel: both ships fly. Held keys repeat as a PC keyboard does, whatever the X server's
# own repeat: switched off, or faster than the PC's. F12 saves a screenshot.
layout_game() {
  local name=$1 again=${2:-} pictures=$work/pictures_$1
  start_game "$name" env XDG_DATA_HOME="$work/data_$name" XDG_PICTURES_DIR="$pictures"
  if ! window_with_banner "$name"; then
    wait_exit 1
    return 1
  fi
  xdotool key 65
  probe wait-no-banner "$window" 5000 >/dev/null
  sleep 0.3
  xdotool key t # the sound level "immer" by the letter the layout types (else nothing sounds)
  sleep 0.3
  xdotool key 19 # level 0 by the digit row's position (a French layout types "à" there)
  sleep 1.5
  xdotool keydown 80 && sleep 0.1 && xdotool keyup 80 # player 1 thrusts once
  sleep 0.3
  # Player 2 holds thrust: one thrust, the first repeat 500 ms after the press, then repeats on.
  xdotool keydown 11 && sleep 1.3 && xdotool keyup 11
  sleep 0.4
  xdotool key 96
  sleep 0.5
  xdotool keydown 37 key Escape
  wait_exit 10
  xdotool keyup 37
  "$work/audio_probe" "$work/$name.raw" >"$work/$name.tones" 2>/dev/null
  [[ $exit_code == 0 ]] || fail "$name: exit code $exit_code; stderr: $(cat "$work/$name.err")"
  # Tones of 100 Hz: the two single thrusts (3 ticks each), then, from the held key's first
  # repeat on, one long tone to the end of the hold, starting about 500 ms after the second.
  if awk '$3 >= 90 && $3 <= 110 && $2 >= 140 && $2 <= 330 { short++; last = $1 }
          $3 >= 90 && $3 <= 110 && $2 >= 700 && $2 <= 1300 { long++; delay = $1 - last }
          END { exit !(short >= 2 && long == 1 && delay >= 430 && delay <= 620) }' \
    "$work/$name.tones"; then
    pass "$name: keypad and digit row by position, letters by the layout, the PC's key repeat"
  elif [[ -z $again ]] && awk '$3 < 90 || $3 > 110 { other = 1 } END { exit !other }' \
    "$work/$name.tones"; then
    # Something in the game sounded in between (the ships met, or a rock came by: the game's
    # seed is the time of day) and cut the held thrust short. Once more, in a fresh game.
    echo "note: $name: another sound cut the thrust short: $(tr '\n' ';' <"$work/$name.tones")"
    layout_game "${name}_again" again
    return
  else
    fail "$name: expected two short thrust tones, then a long one 500 ms after the second;" \
      "tones: $(tr '\n' ';' <"$work/$name.tones")"
  fi
  local shot
  shot=$(find "$pictures/korvanex" -name 'korvanex-*.png' 2>/dev/null | head -n 1)
  if [[ -n $shot && $(od -An -tx1 -j16 -N8 "$shot" | tr -d ' \n') == 00000280000001e0 ]]; then
    pass "$name: F12 saved the screen as a 640 x 480 PNG"
  else
    fail "$name: no 640 x 480 screenshot in $pictures/korvanex: $(ls -R "$pictures" 2>&1)"
  fi
}
# Each layout with the key code it moves and the key symbol the layout then has there.
# The X server's own repeat is off, or much faster than the PC's: it makes no difference.
for layout in "us|-layout us|11|2|off" "us_fast_repeat|-layout us|11|2|fast" \
  "fr|-layout fr|11|eacute|off" "de|-layout de|20|ssharp|off" \
  "dvorak|-layout us -variant dvorak|24|apostrophe|off"; do
  IFS='|' read -r name arguments code symbol repeat <<<"$layout"
  if [[ $repeat == fast ]]; then xset r on && xset r rate 200 40; else xset r off; fi
  # shellcheck disable=SC2086
  setxkbmap $arguments || fail "setxkbmap $arguments failed"
  if ! xmodmap -pk | awk -v c="$code" -v s="($symbol)" '$1 == c && index($0, s) { found = 1 }
                                                         END { exit !found }'; then
    fail "the X server did not take the layout $name: key code $code is not $symbol"
    continue
  fi
  layout_game "layout_$name"
done
setxkbmap -layout us
xset r on

# 10. Watching a replay: another window taking the keyboard neither ends the watch nor types an
# Esc into the recorded game.
game_args=(--replay "$here/../replays/one-player.kxr")
start_game replay_focus
game_args=()
if window=$(probe find Korvanex 10000); then
  xdotool windowfocus "$window" 2>/dev/null
  sleep 2 # into the recorded turn
  xmessage -name korvanex-other "another window" 2>/dev/null &
  other_pid=$!
  other=$(xdotool search --sync --classname korvanex-other | head -n 1)
  xdotool windowfocus "$other" 2>/dev/null
  sleep 1.5
  if kill -0 "$game_pid" 2>/dev/null; then
    pass "replay: losing the keyboard leaves the watch running"
  else
    fail "replay: the watch ended when another window took the keyboard"
  fi
  kill "$other_pid" 2>/dev/null
  wait "$other_pid" 2>/dev/null
  probe close "$window" >/dev/null 2>&1
  wait_exit 10
  [[ $exit_code == 0 ]] && pass "replay: closing the window ends the watch, exit code 0" ||
    fail "replay: exit code $exit_code; stderr: $(cat "$work/replay_focus.err")"
else
  fail "replay: no window titled Korvanex appeared"
  wait_exit 1
fi

if ((failures > 0)); then
  echo "$failures window test(s) failed"
  exit 1
fi
echo "all window tests passed"
