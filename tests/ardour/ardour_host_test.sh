#!/bin/bash
# The plug-in in a host nobody here wrote: Debian's Ardour 7 scans it, runs it in a session
# with a side-chain, renders through it with its own exporter and restores its parameters.
#
#   ardour_host_test.sh audio  PLUGIN.so WORKDIR   scan, levelling, read mode, state
#   ardour_host_test.sh editor PLUGIN.so WORKDIR   the editor opened by Ardour under Xvfb, its
#                                                  controls at the defaults, and the "Gain" its
#                                                  meter sends recorded as automation
#
# Exit status 77 means skipped (Ardour missing and not installable here, or no editor).
# Everything Ardour writes goes to private XDG folders under WORKDIR, never the user's own.
set -euo pipefail

mode=${1:?mode}
plugin=${2:?plug-in}
work=${3:?work folder}
here=$(cd "$(dirname "$0")" && pwd)
lua="$here/vorandel_session.lua"
rate=48000
seconds=8
frames=$((rate * seconds))

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }
note() { echo "-- $*"; }

[ -f "$plugin" ] || fail "no plug-in at $plugin"

# --- Ardour: installed by tools/scripts/install-deps in CI; installed here when missing
#     and possible; a skip only where it cannot be.
ardour_ready() {
  command -v ardour7-lua >/dev/null && command -v ardour7-export >/dev/null &&
    [ -x /usr/lib/ardour7/ardour-vst-scanner ] && command -v sox >/dev/null && command -v oscsend >/dev/null
}
if ! ardour_ready; then
  sudo=""
  if [ "$(id -u)" != 0 ]; then
    sudo -n true 2>/dev/null || skip "Ardour 7 is not installed and this user cannot install it (apt-get install ardour sox binutils liblo-tools)"
    sudo="sudo -n"
  fi
  command -v apt-get >/dev/null || skip "Ardour 7 is not installed and there is no apt-get here"
  note "installing Ardour 7"
  export DEBIAN_FRONTEND=noninteractive
  pkgs="ardour sox binutils liblo-tools"
  apt="apt-get -o DPkg::Lock::Timeout=240"   # the other Ardour test may be installing too
  $sudo $apt install -y --no-install-recommends $pkgs >"$work.apt.log" 2>&1 ||
    { $sudo $apt update >>"$work.apt.log" 2>&1 &&
      $sudo $apt install -y --no-install-recommends $pkgs >>"$work.apt.log" 2>&1; } ||
    skip "Ardour 7 could not be installed (see $work.apt.log)"
  ardour_ready || skip "the installed Ardour is not Ardour 7 (no ardour7-lua)"
fi

rm -rf "$work"
mkdir -p "$work/config" "$work/cache" "$work/data" "$work/audio"
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
export HOME="$work"   # anything that still looks at ~ stays in the work folder
unset VST_PATH VST3_PATH LADSPA_PATH LV2_PATH
cd "$work"

# Ardour uses its cache only when it is not older than the plug-in, and its scanner stamps
# the cache with the plug-in's whole-second time: a module linked a moment ago has a
# fraction on top and would count as changed. A copy of the bundle, stamped in whole
# seconds, is what Ardour sees (and the only plug-in on its path).
bundle="$work/plugins/$(basename "$(dirname "$plugin")")"
mkdir -p "$work/plugins"
cp -R "$(dirname "$plugin")" "$bundle"
plugin="$bundle/$(basename "$plugin")"
touch -d "@$(($(date +%s) - 2))" "$plugin"
export LXVST_PATH="$bundle"

# What the Lua side printed as "RESULT KEY VALUE".
result() { sed -n "s/^RESULT $2 //p" "$1" | head -n 1; }
expect() { # log key wanted
  local got
  got=$(result "$1" "$2")
  [ "$got" = "$3" ] || fail "Ardour reports $2 '$got', expected '$3' (log: $work/$1)"
}
run_lua() { # log phase args...
  local log=$1
  shift
  # Ardour's own diagnostics go to stderr unbuffered and can land in the middle of one of
  # our lines, so the results are read from stdout alone.
  timeout 120 ardour7-lua "$lua" "$@" >"$log" 2>"$log.err" || true
  grep -q "^RESULT done $1\$" "$log" || {
    tail -n 20 "$log" "$log.err"
    fail "Ardour's session tool failed in phase $1 (log: $work/$log, $work/$log.err)"
  }
}
# RMS level in dBFS of a file (all channels), from second $2 on; sox prints two decimals.
level() { sox "$1" -n trim "${2:-0}" stats 2>&1 | awk '/^RMS lev dB/ { print $4 }'; }
within() { awk -v a="$1" -v b="$2" -v tol="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= tol) }'; }

# --- 1. Ardour's scanner writes its plug-in cache; the session tools only read it.
LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 /usr/lib/ardour7/ardour-vst-scanner -f -v "$plugin" >scan.log 2>&1 ||
  { cat scan.log; fail "Ardour's scanner failed on $plugin"; }
info=$(cat cache/ardour7/vst/*.v2i 2>/dev/null | grep -o '<VST2Info [^>]*') || fail "the scanner cached no plug-in (log: $work/scan.log)"
attr() { printf '%s\n' "$info" | sed -n "s/.* $1=\"\([^\"]*\)\".*/\1/p"; }
for kv in "name=CW Vorandel" "creator=Corvane" "n_inputs=4" "n_outputs=2"; do
  [ "$(attr "${kv%%=*}")" = "${kv#*=}" ] || fail "Ardour's scanner found ${kv%%=*}='$(attr "${kv%%=*}")', expected '${kv#*=}'"
done
note "scanner: $(attr name) by $(attr creator), $(attr n_inputs) in, $(attr n_outputs) out, editor $(attr has_editor)"

if [ "$mode" = editor ] && [ "$(attr has_editor)" != 1 ]; then
  skip "the plug-in reports no editor to Ardour (effFlagsHasEditor not set), so there is nothing to open"
fi

# --- 2. Session: Main plays noise at -30 dBFS into the plug-in, Side plays other noise at
#     -24 dBFS into its side-chain pins only. Repeatable noise (-R), independent channels.
sox -R -n -r $rate -c 4 -b 32 -e floating-point audio/raw.wav synth $seconds whitenoise whitenoise whitenoise whitenoise
raw=$(level audio/raw.wav)
sox audio/raw.wav audio/main.wav remix 1 2 gain "$(awk -v l="$raw" 'BEGIN { print -30 - l }')"
sox audio/raw.wav audio/side.wav remix 3 4 gain "$(awk -v l="$raw" 'BEGIN { print -24 - l }')"
run_lua create.log create "$work/vt" vt $rate $frames
media="$work/vt/interchange/vt/audiofiles"
[ -d "$media" ] || fail "the session has no audio folder $media"
for ch in 1 2; do
  sox audio/main.wav "$media/main-$ch.wav" remix $ch
  sox audio/side.wav "$media/side-$ch.wav" remix $ch
done

run_lua show1.log show "$work/vt" vt
expect show1.log name "CW Vorandel"
expect show1.log maker "Corvane"
expect show1.log inputs 4
expect show1.log outputs 2
expect show1.log latency 2048
expect show1.log sidechain-ports 2
expect show1.log "regions Main" 1
expect show1.log "regions Side" 1
expect show1.log side-to-master 0
expect show1.log side-to-sidechain 2
note "Ardour loads $(result show1.log name) by $(result show1.log maker): $(result show1.log inputs) inputs, $(result show1.log outputs) outputs, latency $(result show1.log latency)"

# Ardour's exporter renders the session range of the master bus. After a side-chain
# session, Ardour 7.3's exporter sometimes aborts in its own clean-up (a double free in
# its export channels, with Debian's plug-ins as well); the file is complete by then, so
# a crash counts only when the file is short, and then it tries again.
export_session() { # out.wav
  local try
  for try in 1 2 3; do
    rm -f "$1"
    if timeout 120 ardour7-export -b float -o "$work/$1" "$work/vt" vt >"$1.log" 2>&1; then return 0; fi
    if [ -f "$1" ] && [ "$(sox --i -s "$1" 2>/dev/null)" = "$frames" ]; then
      note "ardour7-export exited with an error after writing all of $1 (attempt $try)"
      return 0
    fi
    note "ardour7-export failed (attempt $try)"
  done
  tail -n 20 "$1.log"
  fail "Ardour's exporter did not render the session"
}
check_length() {
  local n
  n=$(sox --i -s "$1" 2>/dev/null) || fail "no readable $1"
  [ "$n" = "$frames" ] || fail "$1 has $n frames, expected $frames"
}

if [ "$mode" = audio ]; then
  # --- 3. Write mode (the default): the output levels to the side-chain.
  export_session write.wav
  check_length write.wav
  out=$(level write.wav 4)
  sc=$(level audio/side.wav 4)
  main=$(level audio/main.wav 4)
  note "write mode, last 4 s: main $main dBFS, side-chain $sc dBFS, output $out dBFS"
  within "$out" "$sc" 1.0 || fail "output level $out dBFS is not within 1 dB of the side-chain's $sc dBFS"

  # --- 4. Parameters set through Ardour (normalised): Threshold -60 dB, ScGain +12 dB,
  #     Smooth 30 %, Mode READ, Gain +6 dB; DryWet stays 100 %, so read mode is a pure gain.
  run_lua set.log set "$work/vt" vt 0=0.5 2=0.6 3=0.3 4=1 5=0.75
  run_lua show2.log show "$work/vt" vt
  for want in "0 Threshold 0.5" "1 DryWet 1" "2 ScGain 0.6" "3 Smooth 0.3" "4 Mode 1" "5 Gain 0.75"; do
    read -r index pname value <<<"$want"
    got=$(result show2.log "param $index $pname")
    within "${got:-nan}" "$value" 1e-4 || fail "after save, close and reload Ardour has $pname = '$got', expected $value"
  done
  note "after save, close and reload: $(sed -n 's/^RESULT param [0-9] //p' show2.log | tr '\n' ' ')"

  # --- 5. Read mode: the input raised by 6 dB, at the input's own time (Ardour compensates
  #     the reported latency). Past the fade-in, out - 10^(6/20) in must be far below the
  #     signal: one sample of misalignment would leave a residual 3 dB above the input.
  export_session read.wav
  check_length read.wav
  out=$(level read.wav 1)
  in=$(level audio/main.wav 1)
  residual=$(sox -m -v 1 read.wav -v -1.9952623149688795 audio/main.wav -n trim 1 stats 2>&1 | awk '/^RMS lev dB/ { print $4 }')
  note "read mode +6 dB, from 1 s on: input $in dBFS, output $out dBFS, output - gain x input $residual dBFS"
  within "$out" "$(awk -v l="$in" 'BEGIN { print l + 6 }')" 0.2 || fail "read-mode output $out dBFS is not the input $in dBFS + 6 dB within 0.2 dB"
  awk -v r="$residual" -v o="$out" 'BEGIN { exit !(r == "-inf" || r <= o - 20) }' ||
    fail "read-mode output is not aligned to the input (residual $residual dBFS against $out dBFS)"
  echo "PASSED: Ardour scanned, levelled, rendered in read mode and restored the plug-in"
  exit 0
fi

[ "$mode" = editor ] || fail "unknown mode $mode"

# --- 6. The full program opens the session, and with it the plug-in's editor (the session
#     file marks its window open), on a private X server. The editor's picture must show
#     the bundle's background where no control covers it and each control's frame at the
#     defaults. Then Ardour rolls the transport (through its OSC surface) and records the
#     "Gain" the editor's meter sends.
command -v ardour >/dev/null || fail "the ardour package installed no ardour program"
command -v Xvfb >/dev/null && command -v xwininfo >/dev/null && command -v import >/dev/null &&
  command -v compare >/dev/null || fail "the editor check needs Xvfb, xwininfo and ImageMagick (tools/scripts/install-deps)"
background="$bundle/Resources/background.png"
[ -f "$background" ] || fail "no $background in the bundle"
size=$(identify -format '%wx%h' "$background")
# A stretch of the background that no control covers (left of the knobs, under the graph).
patch=80x150+10+310

# Dummy backend started at once, no first-run wizard, no device dialog.
mkdir -p config/ardour7
cat >config/ardour7/config <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="" device="Silence" input-device="" output-device=""
               sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0"
               input-channels="0" output-channels="0" active="1" use-buffered-io="0" midi-option="" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
XML
: >config/ardour7/.a7

# The session as a user would set it up to record the written gain: Ardour's OSC surface on
# (to roll and save from here), and the "Gain" lane armed. The lane is armed in Latch, not
# Write or Touch, and kept in audio time, because of how Ardour 7.3 is: it loads a lane saved
# in Write as Off; in Touch it records only where a gesture ends, and the meter's gestures
# (begin, value, end at once, 12.5 times a second) end at once; and a lane in musical time
# makes it crash when automation arrives on the thread it idles plug-in editors on, which
# has no tempo map. Latch writes from the first gesture on until the transport stops.
session="$work/vt/vt.ardour"
sed -i -e 's|<Protocol name="Open Sound Control (OSC)" active="0"/>|<Protocol name="Open Sound Control (OSC)" active="1"/>|' \
  -e 's|\(automation-id="parameter-5" id="[0-9]*" interpolation-style="[A-Za-z]*"\) time-domain="BeatTime" state="Off"|\1 time-domain="AudioTime" state="Latch"|' \
  "$session"
grep -q '<Protocol name="Open Sound Control (OSC)" active="1"/>' "$session" || fail "the session has no OSC surface entry to turn on"
grep -q 'automation-id="parameter-5" [^>]*state="Latch"' "$session" || fail "the session has no Gain automation lane to arm"

xvfb="" ardour=""
stop() { # pid: ask, then insist; only our own processes
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || return 0
  for _ in 1 2 3 4 5 6 7 8 9 10; do kill -0 "$1" 2>/dev/null || return 0; sleep 0.5; done
  kill -9 "$1" 2>/dev/null || true
}
trap 'stop "$ardour"; stop "$xvfb"' EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>display.txt >xvfb.log 2>&1 &
xvfb=$!
for _ in $(seq 1 40); do [ -s display.txt ] && break; sleep 0.25; done
[ -s display.txt ] || fail "Xvfb did not start (log: $work/xvfb.log)"
export DISPLAY=":$(head -n 1 display.txt)"
unset XAUTHORITY WAYLAND_DISPLAY

ardour "$work/vt/vt.ardour" >ardour.log 2>&1 &
ardour=$!
# Ardour titles the window "Main: CW Vorandel (by Corvane) [VST]"; the editor is the
# window of the background's size inside it.
window="" view=""
for _ in $(seq 1 120); do
  kill -0 "$ardour" 2>/dev/null || { tail -n 20 ardour.log; fail "Ardour ended before the editor opened (log: $work/ardour.log)"; }
  window=$(xwininfo -root -tree 2>/dev/null | awk '/"Main: CW Vorandel/ { print $1; exit }')
  [ -n "$window" ] && view=$(xwininfo -id "$window" -tree 2>/dev/null | awk -v s="$size" 'index($0, " " s "+") { print $1; exit }')
  [ -n "$view" ] && break
  sleep 0.5
done
[ -n "$window" ] || { import -window root root.png 2>/dev/null || true; fail "Ardour opened no window for the plug-in within 60 s (screen: $work/root.png, log: $work/ardour.log)"; }
[ -n "$view" ] || fail "Ardour's plug-in window holds no $size editor view: $(xwininfo -id "$window" -tree | tr -s ' ' | tr '\n' ';')"
note "Ardour opened the editor: window $window, view $view ($size)"

# The first idle calls paint it; look a few times before calling it wrong.
convert "$background" -alpha off -crop "$patch" +repage want.png
differing=""
for _ in $(seq 1 20); do
  sleep 0.5
  import -window "$view" editor.png 2>/dev/null || continue
  convert editor.png -alpha off -crop "$patch" +repage got.png
  differing=$(compare -metric AE got.png want.png null: 2>&1 || true)
  [ "$differing" = 0 ] && break
done
import -window "$window" ardour-window.png 2>/dev/null || true
[ "$differing" = 0 ] || fail "the editor does not show the background: $differing of 12000 pixels differ in $patch (screenshot: $work/editor.png)"

# Each strip's frames carry a marker in their top-left pixel (blue 165, the frame number in
# red and green), so the screenshot tells which frame each control shows at the defaults.
frame_at() { # x y
  convert editor.png -format "%[pixel:p{$1,$2}]" info: 2>/dev/null |
    awk -F'[(),]' '/srgb/ { if ($4 == 165) print $2 * 256 + $3; else print "none" }'
}
for probe in "240 498 1 Threshold" "240 394 91 Smooth" "240 290 91 ScGain" "100 300 180 DryWet" \
             "350 210 181 meter" "130 508 2 BYPASS/WRITE" "130 540 1 READ"; do
  read -r x y want what <<<"$probe"
  got=$(frame_at "$x" "$y")
  [ "$got" = "$want" ] || fail "the $what control shows frame '$got' at ($x, $y), expected $want (screenshot: $work/editor.png)"
done
note "at the defaults the knobs show frames 1, 91, 91 and 180, the meter 181 of 360, BYPASS/WRITE on"

# The graph at the top: its separator (24, 24, 24) on the two bottom rows and the "signal"
# legend line (64, 64, 255) on rows 13-14, exactly.
pixels() { convert editor.png -alpha off -crop "$1" +repage -depth 8 txt: | awk 'NR > 1 { print $3 }' | sort -u | tr '\n' ' '; }
separator=$(pixels 456x2+0+198)
legend=$(pixels 20x2+40+13)
[ "$separator" = "#181818 " ] || fail "the graph's separator is not on rows 198-199: $separator (screenshot: $work/editor.png)"
[ "$legend" = "#4040FF " ] || fail "the graph's legend is not on rows 13-14: $legend (screenshot: $work/editor.png)"
note "the graph shows its separator and legend"

# --- 7. Rolling with the editor open: the meter reports the written "Gain" (Main at -30 dBFS
#     levelled to Side at -24 dBFS: about +6 dB, 0.75 normalised) and Ardour records it.
port=$(ss -ulpn 2>/dev/null | awk -v p="pid=$ardour," 'index($0, p) { n = split($4, a, ":"); print a[n]; exit }')
port=${port:-3819}
saved=$(stat -c %Y "$session")
oscsend localhost "$port" /transport_play
sleep 5
oscsend localhost "$port" /transport_stop
sleep 1
oscsend localhost "$port" /save_state
for _ in $(seq 1 20); do [ "$(stat -c %Y "$session")" != "$saved" ] && break; sleep 0.5; done
[ "$(stat -c %Y "$session")" != "$saved" ] || fail "Ardour did not save the session after rolling (OSC port $port; log: $work/ardour.log)"
sleep 1
# The lane's events: "a<superclock> <value>" lines, 282240000 superclocks a second.
awk '/automation-id="parameter-5"/ { on = !/\/>[[:space:]]*$/; next }
     on && /<\/AutomationList>/ { on = 0 }
     on { sub(/.*<events>/, ""); if ($1 ~ /^a[0-9]+$/) print substr($1, 2) / 282240000, $2 }' "$session" >gain-events.txt
events=$(wc -l <gain-events.txt)
[ "$events" -ge 4 ] || fail "Ardour recorded $events Gain automation events (session: $session)"
# Past the first half second of the roll (the analysis starting) and before the stop, the
# recorded gain is the written one.
awk '$1 > 0.5 && $1 < 4.5 { n++; if ($2 < 0.70 || $2 > 0.80) bad++ } END { exit !(n >= 2 && bad == 0) }' gain-events.txt ||
  fail "Ardour's recorded Gain does not follow the written gain of about +6 dB: $(tr '\n' ';' <gain-events.txt)"
note "Ardour recorded $events Gain events while rolling: $(awk '{ printf "%.2fs=%+.1fdB ", $1, $2 * 24 - 12 }' gain-events.txt)"
echo "PASSED: Ardour opened the editor (background, control frames and graph as expected) and recorded the Gain its meter sent"
