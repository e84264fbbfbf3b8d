#!/usr/bin/env bash
# Makes the demo's voices, sound effects and music with espeak-ng and sox (both from tools/bootstrap).
# The results are committed; run this again only to change a sound: tools/demo/make_sounds.sh
set -euo pipefail
demo=$(cd "$(dirname "$0")/../../demo" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Voices: espeak-ng's Japanese voice, 22050 Hz mono Ogg.
voice() {  # NAME TEXT
  espeak-ng -v ja -s 150 -w "$tmp/v.wav" "$2"
  sox "$tmp/v.wav" -r 22050 -c 1 -C 0 "$demo/voices/$1.ogg" norm -3
}
mkdir -p "$demo/voices" "$demo/se" "$demo/music"
voice nana01 "こんばんは。灯台へようこそ。"
voice nana02 "ねえ、あの光、見える？"
voice nana03 "おじいちゃんの手紙、見つけたの。"
voice nana04 "ありがとう。また来てね。"
voice gen01 "灯りは、消しちゃならん。"
voice gen02 "よく来たな。"

# Effects: made from noise and tones.
se() {  # NAME SOX-ARGS...
  local name=$1; shift
  sox -n -r 22050 -c 1 -C 0 "$demo/se/$name.ogg" "$@"
}
# waves: brown noise swelling slowly; loops cleanly because the swell starts and ends at its low point
se waves synth 8 brownnoise synth 8 sine amod 0.125 0 lowpass 900 vol 0.9 fade q 0.05 8 0.05
# wind: pink noise through a moving band
se wind synth 6 pinknoise band 700 400 tremolo 0.3 60 vol 0.8 fade q 0.3 6 0.3
# bell: two partials with a long decay
se bell synth 2.5 sine 880 sine 2217 remix 1,2 fade p 0 2.5 2.4 vol 0.6
# door: a low knock twice
se knock synth 0.12 sine 140 fade p 0 0.12 0.1 pad 0 0.15 repeat 1 vol 0.9
# steps on the stairs
se steps synth 0.08 brownnoise lowpass 400 fade p 0 0.08 0.07 pad 0 0.25 repeat 5
# flight: wing beats for the gull's picture sequence (ANIM plays the effect of its own name)
se flight synth 0.09 brownnoise lowpass 1200 fade p 0 0.09 0.08 pad 0 0.1 repeat 4 vol 0.7
# paper
se paper synth 0.5 whitenoise vol 0.5 highpass 2000 fade p 0.05 0.5 0.3 vol 0.4

# Music: a calm progression (C, Am, F, G; twice), pad chords with a soft pulse, 24 s at 22050 Hz stereo.
chord() {  # OUT ROOT THIRD FIFTH (Hz)
  sox -n -r 22050 -c 2 -b 16 "$1" synth 3 sine "$2" sine "$3" sine "$4" sine "$(echo "$2 / 2" | bc -l)" \
    remix 1,2,3,4 1,2,3,4 tremolo 1 25 fade t 0.4 3 0.4 vol 0.2
}
chord "$tmp/c.wav" 261.63 329.63 392.00
chord "$tmp/am.wav" 220.00 261.63 329.63
chord "$tmp/f.wav" 174.61 220.00 261.63
chord "$tmp/g.wav" 196.00 246.94 293.66
sox "$tmp/c.wav" "$tmp/am.wav" "$tmp/f.wav" "$tmp/g.wav" "$tmp/c.wav" "$tmp/am.wav" "$tmp/f.wav" "$tmp/g.wav" \
  -b 16 "$demo/music/01.wav" reverb 40 norm -4
frames=$(soxi -s "$demo/music/01.wav")
# The whole track loops; the loop file names it so the seam stays at the end of the last chord's fade.
printf '# loop START END in sample frames\n0 %s\n' "$frames" > "$demo/music/01.loop"
# Track 2, the storm of the battle and the staff roll: A minor, F, C, E at a quicker pulse, 24 s.
chord2() {  # OUT ROOT THIRD FIFTH (Hz)
  sox -n -r 22050 -c 2 -b 16 "$1" synth 2 sine "$2" sine "$3" sine "$4" sine "$(echo "$2 / 2" | bc -l)" \
    remix 1,2,3,4 1,2,3,4 tremolo 3 40 fade t 0.2 2 0.3 vol 0.2
}
chord2 "$tmp/m_am.wav" 220.00 261.63 329.63
chord2 "$tmp/m_f.wav" 174.61 220.00 261.63
chord2 "$tmp/m_c.wav" 261.63 329.63 392.00
chord2 "$tmp/m_e.wav" 164.81 207.65 246.94
sox "$tmp/m_am.wav" "$tmp/m_f.wav" "$tmp/m_c.wav" "$tmp/m_e.wav" "$tmp/m_am.wav" "$tmp/m_f.wav" "$tmp/m_c.wav" \
  "$tmp/m_e.wav" "$tmp/m_am.wav" "$tmp/m_f.wav" "$tmp/m_c.wav" "$tmp/m_e.wav" -b 16 "$demo/music/02.wav" reverb 30 norm -4
frames=$(soxi -s "$demo/music/02.wav")
printf '# loop START END in sample frames\n0 %s\n' "$frames" > "$demo/music/02.loop"
ls -la "$demo/voices" "$demo/se" "$demo/music"
