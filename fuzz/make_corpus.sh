#!/usr/bin/env bash
# Makes the seed corpora of the fuzz targets in fuzz/corpus/TARGET/ from the demo's sources, with
# the kit and the engine of a build: fuzz/make_corpus.sh [BUILD_DIR]. The results are committed;
# run it again when a format changes. Seeds stay small: a fuzzer mutates them, it does not need many.
set -euo pipefail
export LC_ALL=C  # awk writes bytes, not characters
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
kit=$build/zoltkit
zolt=$build/zolt
out=$root/fuzz/corpus
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seed() { mkdir -p "$out/$1"; cat >"$out/$1/$2"; }  # seed TARGET NAME < bytes

# Configuration: the demo's and a minimal one, as game.ini text and as built bytes.
printf 'gameName = Seed\nscreenSizeCode = 0\nvolumeMaster = 200\n' >"$work/min.ini"
for ini in "$root/demo/game.ini" "$work/min.ini"; do
  name=$(basename "$ini" .ini)
  "$kit" config build "$ini" "$work/$name.zlt" >/dev/null
  seed game_config "$name.zlt" <"$work/$name.zlt"
  # The first byte picks the mode: odd reads INI text, even dumps bytes and builds them again.
  { printf '\1'; cat "$ini"; } | seed config_ini "$name.ini"
  { printf '\0'; cat "$work/$name.zlt"; } | seed config_ini "$name.zlt"
done

# Event scripts: every kind of event once.
seed event_script all_events.txt <<'EVENTS'
# every event kind
0 keydown LShift
1 move 10 12
2 click 20 30
3 rclick 5 5
4 press left
5 release left
6 wheel -2
7 key Enter
8 keyup LShift
9 text こんにちは
10 drop saves/save01.sav
11 menu ウィンドウ
12 blur
13 focus
wait click 100 100
wait key Space
wait shot frame.png
20 close
EVENTS
printf '0 key Ctrl\r\n1 click 1 1\r\nwait rclick 2 2\r\n' | seed event_script crlf.txt

# ZIP archives as the kit packs them: effects, and voices in a subfolder.
printf 'not really an Ogg' >"$work/a.ogg"
mkdir -p "$work/sub"
printf '%s' "a second entry, in a folder" >"$work/sub/b.ogg"
(cd "$work" && "$kit" pack zip "$work/zl_se.zlt" a.ogg sub/b.ogg >/dev/null)
# The first byte picks the kind of archive (0: effects).
{ printf '\0'; cat "$work/zl_se.zlt"; } | seed zip_reader se.zip
(cd "$work" && "$kit" pack zip "$work/empty.zlt" >/dev/null)
{ printf '\2'; cat "$work/empty.zlt"; } | seed zip_reader empty.zip

# Set definitions: the demo's, as the engine gets them (CP932, comments dropped), sprites then a
# zero byte then backgrounds.
{ grep -v '^;' "$root/demo/scripts/_sprset.S" | iconv -f UTF-8 -t CP932; printf '\0'
  grep -v '^;' "$root/demo/scripts/_bgset.S" | iconv -f UTF-8 -t CP932; } | seed set_definitions demo.txt

# Expressions: text the compiler takes.
for e in 'V1=V2+3' 'F10=1&V2>3|B5<=-7' 'G90=G90*2/3%5' 'S1=R2-L3' 'V(V1)=D4' 'E12!=0'; do
  printf '%s' "$e" | seed expressions "$(printf '%s' "$e" | tr -c 'A-Za-z0-9' '_').txt"
done

# The system file as the engine writes it: a short headless run of a minimal built game.
mkdir -p "$work/src/scripts"
cp "$work/min.ini" "$work/src/game.ini"
printf '=\n!G90=255\nHello.\n@END\n' >"$work/src/scripts/_start.S"
"$kit" build "$work/src" "$work/game" >/dev/null
XDG_RUNTIME_DIR=$work XDG_DATA_HOME=$work/data ZOLT_SETTINGS_DIR=$work/settings \
  "$zolt" --headless --frames 10 "$work/game" >/dev/null 2>&1 || true
save=$(find "$work" -name save00.sav | head -1)
# An odd first byte tells the target to keep the checksum right.
if [ -n "$save" ]; then { printf '\1'; tail -c +2 "$save"; } | seed system_file save00.sav; fi

# Pictures: the demo's smallest PNGs as the kit reads them, a PNG the kit decodes from its own
# entry, and a JPEG made by the JPEG library.
for p in win_parts gen_f2 nana_f3; do seed picture_load "$p.png" <"$root/demo/pictures/$p.png"; done
"$kit" picture encode "$root/demo/pictures/win_parts.png" "$work/win.pic" >/dev/null
"$kit" picture decode "$work/win.pic" "$work/win.png" >/dev/null
seed picture_load decoded.png <"$work/win.png"
cat >"$work/jpeg.cpp" <<'CPP'
#include <cstdio>
#include <jpeglib.h>
int main(int, char** argv) {
  FILE* f = std::fopen(argv[1], "wb");
  jpeg_compress_struct c; jpeg_error_mgr e;
  c.err = jpeg_std_error(&e); jpeg_create_compress(&c); jpeg_stdio_dest(&c, f);
  c.image_width = 16; c.image_height = 8; c.input_components = 3; c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c); jpeg_set_quality(&c, 50, TRUE); jpeg_start_compress(&c, TRUE);
  unsigned char row[16 * 3];
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 48; ++x) row[x] = (unsigned char)(x * 5 + y * 30);
    JSAMPROW r = row; jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c); jpeg_destroy_compress(&c); std::fclose(f);
}
CPP
c++ -o "$work/jpeg" "$work/jpeg.cpp" -ljpeg
"$work/jpeg" "$work/small.jpg"
seed picture_load small.jpg <"$work/small.jpg"

# The kit's small inputs, behind the byte that picks the file: 0 noread.txt, 1 a .loop file,
# 2 the build cache's manifest, 3 a pack manifest.
printf '\0# scripts without read flags\nother\n_start.s\n' | seed kit_inputs noread.txt
{ printf '\1'; cat "$root/demo/music/01.loop"; } | seed kit_inputs loop.txt
{ printf '\2'; cat "$work/game/.zoltkit-cache/manifest"; } | seed kit_inputs cache_manifest.txt
printf '\3# file fields\nscripts/_start.S\nraw/extra.bin name=EXTRA lines=120 no-read\n"a b.cmp" kind=script\n' |
  seed kit_inputs pack_manifest.txt
# The older targets: compiled scripts and their archive, a picture entry and its archive, a WADY
# entry, Ogg sounds, script source and map lines.
for s in _start wind _view; do
  "$kit" compile "$root/demo/scripts/$s.S" "$work/$s.cmp" >/dev/null
  seed interpreter "$s.cmp" <"$work/$s.cmp"
  seed script_compiler "$s.S" <"$root/demo/scripts/$s.S"
done
(cd "$work" && "$kit" pack script "$work/zl_scr.zlt" _start.cmp wind.cmp >/dev/null)
seed archive_table zl_scr.zlt <"$work/zl_scr.zlt"
(cd "$work" && "$kit" pack graphics "$work/zl_gra.zlt" win.pic >/dev/null)
seed archive_table zl_gra.zlt <"$work/zl_gra.zlt"
seed picture_decode win.pic <"$work/win.pic"
# A WAV of 2000 frames of a rising saw, stereo 22050 Hz, made here byte by byte.
{ printf 'RIFF\x64\x1f\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x02\x00\x22\x56\x00\x00\x88\x58\x01\x00\x04\x00\x10\x00data\x40\x1f\x00\x00'
  awk 'BEGIN { for (i = 0; i < 4000; i++) { v = (i * 97) % 256; printf "%c%c", v, v % 64 } }'; } >"$work/saw.wav"
"$kit" wady encode "$work/saw.wav" "$work/saw.wady" --loop 500 1500 >/dev/null
seed wady_decode saw.wady <"$work/saw.wady"
seed music_stream saw.wady <"$work/saw.wady"
for o in tone_stereo_22k tone_mono_48k; do seed ogg_load "$o.ogg" <"$root/tests/fixtures/sound/$o.ogg"; done
# Click maps: the first three bytes set choices, visibility and a mode.
{ printf '\3\7\1'; grep -v '^;' "$root/demo/scripts/_MAP.S" | iconv -f UTF-8 -t CP932; } | seed click_map demo_map.txt
# Glyph atlas: the first slots of the atlas of font size 1 (13 x 23, two planes), a ramp.
awk 'BEGIN { for (i = 0; i < 2 * 598; i++) printf "%c", i % 251 }' | seed glyph_atlas two_slots.bin

ls "$out"/* | wc -l | sed 's/^/seed files: /'
