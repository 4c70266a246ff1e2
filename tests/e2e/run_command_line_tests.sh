#!/usr/bin/env bash
# The window program's command line: help and version, and every kind of bad input ending with
# exit code 2, a one-line error and the usage line, before any window could open.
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
  "--scaling blurry|--scaling 'blurry'"
  "--scaling|scaling"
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
