#!/usr/bin/env bash
# The window program's command line: help and version, every kind of bad input ending with exit
# code 2, a one-line error and the usage line, before any window could open, a --store that can
# never work named at the start, and the reasons beside "VGA fehlt !".
# Usage: run_command_line_tests.sh PATH_TO_KORVANEX
set -uo pipefail

binary=${1:?usage: run_command_line_tests.sh PATH_TO_KORVANEX}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/report.sh"

# Without a display a run that got past the command line ends with "VGA fehlt !" (exit code 1),
# or, should it wait for ever, is stopped after 10 seconds (124): neither is taken for a 2.
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME="$work/home" \
    XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" SDL_AUDIODRIVER=dummy \
    timeout 10 "$binary" "$@" >"$work/out" 2>"$work/err"
  status=$?
}

run --version
[[ $status == 0 && $(cat "$work/out") =~ ^korvanex\ [0-9]+\.[0-9]+ && ! -s $work/err ]] &&
  pass "--version: $(cat "$work/out")" || fail "--version: exit $status, '$(cat "$work/out")'"

run --help
if [[ $status == 0 ]] && grep -q -- "--volume" "$work/out" && grep -q -- "--store FILE" "$work/out"; then
  pass "--help lists the options"
else
  fail "--help: exit $status"
fi
[[ ! -e $work/config && ! -e $work/data ]] && pass "--help and --version write no file" ||
  fail "--help or --version wrote a file"

# The usual short forms.
run -v
[[ $status == 0 && $(cat "$work/out") == "korvanex "* && ! -s $work/err ]] &&
  pass "-v: $(cat "$work/out")" || fail "-v: exit $status, '$(cat "$work/out")'"
run -h
[[ $status == 0 ]] && grep -q -- "--volume" "$work/out" && pass "-h lists the options" ||
  fail "-h: exit $status"

# Without a display "VGA fehlt !" stays the message, and the next line says why; a store file
# under folders that do not exist yet is not made by such a run.
run --store "$work/new/a/b/highscores.dat"
if [[ $status == 1 ]] && grep -qx "VGA fehlt !" "$work/err" &&
  grep -q "^korvanex: no display to open a window on: neither DISPLAY nor WAYLAND_DISPLAY is set" \
    "$work/err"; then
  pass "no display: \"VGA fehlt !\" and why"
else
  fail "no display: exit $status, stderr: $(tr '\n' '|' <"$work/err")"
fi
[[ ! -e $work/new && ! -e $work/data ]] && pass "a run ending \"VGA fehlt !\" makes no store file" ||
  fail "a run ending \"VGA fehlt !\" made $(find "$work/new" "$work/data" 2>/dev/null | tr '\n' ' ')"
env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:97 HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
  XDG_DATA_HOME="$work/data" SDL_AUDIODRIVER=dummy timeout 10 "$binary" >"$work/out" 2>"$work/err"
status=$?
[[ $status == 1 ]] && grep -qx "VGA fehlt !" "$work/err" &&
  grep -q "^korvanex: no display to open a window on: DISPLAY=:97 could not be reached" "$work/err" &&
  pass "an unreachable display is named" ||
  fail "DISPLAY=:97: exit $status, stderr: $(tr '\n' '|' <"$work/err")"

# A store file that can never hold the table is named at the start, with exit code 2 and nothing
# made; as root the unreadable cases run as nobody, whom the permissions stop.
as_player=()
[[ $(id -u) == 0 ]] && as_player=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
stores=$(mktemp -d)
chmod 755 "$stores"
mkdir "$stores/folder" "$stores/closed"
echo "a file" >"$stores/plain"
echo "a table" >"$stores/unreadable"
chmod 000 "$stores/unreadable"
chmod 555 "$stores/closed"
store_cases=(
  "$stores/folder|is a folder, not a file"
  "$stores/plain/x.dat|its folder $stores/plain cannot be created: $stores/plain is not a folder"
  "$stores/unreadable|cannot be read: Permission denied"
  "$stores/closed/a/x.dat|its folder $stores/closed/a cannot be created in $stores/closed: Permission denied"
)
for entry in "${store_cases[@]}"; do
  store=${entry%%|*}
  named=${entry#*|}
  env -u DISPLAY -u WAYLAND_DISPLAY HOME="$stores/home" XDG_CONFIG_HOME="$stores/config" \
    XDG_DATA_HOME="$stores/data" SDL_AUDIODRIVER=dummy timeout 10 "${as_player[@]}" "$binary" \
    --store "$store" >"$work/out" 2>"$work/err"
  status=$?
  if [[ $status == 2 && $(cat "$work/err") == "korvanex: --store '$store': $named" ]]; then
    pass "--store $(basename "$(dirname "$store")")/$(basename "$store"): $named"
  else
    fail "--store $store: exit $status, stderr: $(tr '\n' '|' <"$work/err")"
  fi
done
[[ -z $(find "$stores/closed" -mindepth 1) ]] && pass "the checks made nothing" ||
  fail "the checks made $(find "$stores/closed" -mindepth 1)"
rm -rf "$stores"

# Each bad command line, and a word its error must name.
bad_cases=(
  "--bogus|bogus"
  "-x|x"
  "stray|stray"
  "--scale|scale"
  "--scale 0|--scale '0'"
  "--scale 17|--scale '17'"
  "--scale two|--scale 'two'"
  "--scale 2x|--scale '2x'"
  "--scale=-1|--scale '-1'"
  "--display -1|--display '-1'"
  "--display x|--display 'x'"
  "--volume 101|--volume '101'"
  "--volume -5|--volume '-5'"
  "--volume 50.5|--volume '50.5'"
  "--volume|volume"
  "--store|store"
  "--store=|--store ''"
  "--fullscreen --window|--fullscreen and --window"
  "--mute --scale 2 --bogus|bogus"
)
for entry in "${bad_cases[@]}"; do
  args=${entry%%|*}
  named=${entry#*|}
  # shellcheck disable=SC2086 # the arguments are split on purpose
  run $args
  lines=$(wc -l <"$work/err")
  if [[ $status == 2 && $lines == 2 ]] && head -n 1 "$work/err" | grep -qF -- "$named" &&
    sed -n 2p "$work/err" | grep -q "^usage: korvanex " && [[ ! -s $work/out ]]; then
    pass "'$args': exit code 2, names '$named', usage line"
  else
    fail "'$args': exit code $status, stderr: $(tr '\n' '|' <"$work/err")"
  fi
done

finish "command-line"
