// Sound channels: music, voice, effects, loops, background voices, system sounds and the multi
// channels; the volume settings resolved per kind, focus silence, ducking and the loop fades.
#pragma once

#include <cstdint>
#include <string>

// Volume kinds.
enum SoundKind { VOL_MASTER = 0, VOL_BGM, VOL_CV, VOL_SE, VOL_LPSE, VOL_SYS, VOL_BGCV };

struct SoundState {
  int soundReady = 0;      // the streaming device is there
  int soundEnabled = 0;    // the window is active (or G57); 0 plays everything at volume 0
  int rampLevel = -1;      // master level while it ramps up after the window became active, else -1
  int32_t rampStart = 0;   // clock (ms) when that ramp began
  int volumeSlots[7] = {0, 1, 2, 3, 4, 5, 6};  // slot of each kind ("VOL_MASTER" ... "VOL_BGCV")

  int music = -1;          // Ogg music handle
  int musicFadeLeft = 0, musicFadeStep = 0;
  int voice = -1;
  int voiceFactor = 256;
  int se = -1;
  int loops[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int loopGain[8] = {};    // 16.16, 65536 full
  int loopStep[8] = {};
  int loopFactor[8] = {256, 256, 256, 256, 256, 256, 256, 256};
  std::string loopName;    // the channel-0 loop name (saved)
  int crossfadeIndex = 0;  // the loop channel (0 or 1) the next crossfade leaves
  int bgcv[2] = {-1, -1};
  int bgcvFactor = 256;
  std::string bgcvName;    // the last BGCV name (saved)
  int systemSe[4] = {-1, -1, -1, -1};
  int systemSeNext = 0;
  int multi[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int multiVolume[8] = {}; // level before master scaling
  std::string multiNames[8];
  std::string lastVoiceName;  // saved
  int lastVoiceLine = 0;
  std::string skippedVoiceName;  // the last CV given while the window skips
  // Voice starts and stops so far; the interpreter empties its SYNC list when this moved since
  // it last looked. Kept across soundReset, so only a start or stop moves it.
  uint32_t voiceChanges = 0;
};

extern SoundState gSound;

// The 0..255 volume of a kind from the active volume scheme.
int volumeOf(int kind);
// The master volume now: the stored one, held lower while it rises after the window became
// active. Every sound, streamed music included, follows it.
int currentMaster();
// v scaled by the master volume; 0 while sound is disabled or the panic screen shows.
int masterScaled(int v);
// True while the panic screen silences everything.
bool soundPanicSilence();
// True when music is streamed from "zl_bgm.zlt" (else Ogg tracks of "zl_ogm.zlt").
bool streamedMusic();

// Start-up: clears every channel, fills unset volumes with defaults, creates the streaming device.
void soundReset();
// Starts, keeps or stops music (0 stops).
void playMusic(int number);
// Fades the music out by a step (> 0) and stops it.
void fadeMusic(int step);
// Streams the music entry at offset of the music archive (engine path).
void startMusicStream(const std::string& archivePath, long offset);
// Streams music track number (entry "M%02d" of the music archive); 0 started, 1 not found.
int playMusicTrack(int number);
// Ogg mode: plays the extracted Ogg track file of music number n with its loop position.
void startOggMusic(const std::string& path, int number);
// The music stream state: 0 none, 1 playing, 2 paused (0 in Ogg mode).
int musicState();

// Starts a voice; 0 started, 1 skipped (filtered, muted, empty or dropped), -1 not found.
int playVoice(const std::string& name);
// Remembers the last voice of a CV command and its line (backlog and saves); one given while
// the window skips is also the skipped voice name.
void rememberVoice(const std::string& name, int line);
// Fades the voice out (blocking) and restores the background voices.
void stopVoice();
// True while the voice channel plays.
bool voicePlaying();
// True while the effect channel used for waits plays.
bool sePlaying();
// Plays a sound effect once on the effect channel ("" stops it).
void playSe(const std::string& name);
// Sets the effect to volume 0, waits 1 ms and releases it.
void stopSe();
// Blocking fade-out of the effect channel.
void fadeOutSe();
// Plays "SSE%02d" on the ring of four system-sound channels.
void playSystemSe(int number);

// Starts a looping effect on a channel 0..7 ("" stops the channel).
void playLoop(const std::string& name, int channel);
// Starts a loop at gain 0 and raises it over a time in ms (0 = 2000).
void fadeInLoop(const std::string& name, int channel, int time);
// Lowers a loop (channel 0 = all eight) to nothing over a time and releases it.
void fadeOutLoop(int channel, int time);
// Fades a new loop in on channel 0 or 1 while the other fades out.
void crossfadeLoop(const std::string& name, int time);
// Blocking fade-out and release of a loop channel (255 for all); clears the channel-0 loop name.
void stopLoop(int channel);

// Plays a voice or effect once on a free multi channel; "OFF" stops all of them.
void playMulti(const std::string& name);
// Starts one or two looping background voices ("A.B"); "" or "OFF" stops them. The name is
// remembered as the last BGCV name ("OFF" as "").
void playBgcv(const std::string& name);
// Stops and releases both background-voice channels at once, keeping the last BGCV name.
void releaseBgcv();

// Pushes the current volumes to every live channel.
void applyVolumes();
// Reacts to changed mute settings.
void applyMutes();
// Pauses the music stream and stops the loops (full-screen viewers, the emergency picture).
void pauseSound();
// Restores what pauseSound paused.
void resumeSound();
// Clears the remembered voice name kept for saves.
void forgetSoundName();
// Per-frame update: focus, Ogg music fade, background voices, loop gains, volumes, stream refill.
void soundFrame();
