// Every sound the engine makes, on the main thread. Volumes are resolved per kind from the
// settings variables and pass through masterScaled on their way to the platform.
#include "sound/channels.h"

#include <algorithm>
#include <cstdio>

#include "archive/archives.h"
#include "archive/resource_lookup.h"
#include "base/config.h"
#include "base/config_fields.h"
#include "base/engine_state.h"
#include "base/script_errors.h"
#include "base/setting_vars.h"
#include "base/system_vars.h"
#include "base/text_case.h"
#include "base/variables.h"
#include "platform/platform.h"
#include "sound/music_stream.h"
#include "sound/speech.h"
#include "sound/voices.h"

SoundState gSound;

namespace {

// Full loop gain. setLoopVolume multiplies by the gain and divides by this value.
const int kLoopFull = 65536;

// Chooses between two layouts of the settings: ten numbered volume slots that the kinds are mapped
// to, or separate volume and mute variables.
bool slotScheme() { return gConfig.slotVolumeScheme != 0; }

// Clamped to the ten slots, so an out-of-range mapping still gives a valid settings index and
// shift count.
int slotOf(int kind) { return std::clamp(gSound.volumeSlots[kind], 0, 9); }

// Bit n mutes slot n, and the master's slot mutes the other kinds too. With the master in slot 0
// and this kind in slot 3, either bit 0 or bit 3 silences it.
bool slotMuted(int kind) {
  uint32_t bits = (uint32_t)settingVar(kSetSlotMutes);
  return ((bits >> slotOf(VOL_MASTER)) & 1) || ((bits >> slotOf(kind)) & 1);
}

// Zero volume counts as muted for Ogg music, which is then not loaded at all. A stream at zero
// volume still starts.
bool musicMuted() {
  if (slotScheme()) return slotMuted(VOL_BGM) || (!streamedMusic() && volumeOf(VOL_BGM) == 0);
  return settingVar(kSetMuteMusic) != 0 || settingVar(kSetMuteAll) != 0 || (!streamedMusic() && volumeOf(VOL_BGM) == 0);
}
// Outside the slot scheme zero volume is no mute: the voice still plays, unheard, and voicePlaying
// reports it.
bool voiceMuted() {
  if (slotScheme()) return slotMuted(VOL_CV) || volumeOf(VOL_CV) == 0;
  return settingVar(kSetMuteVoice) != 0 || settingVar(kSetMuteAll) != 0;
}
bool seMuted() {
  if (slotScheme()) return slotMuted(VOL_SE);
  return settingVar(kSetMuteEffects) != 0 || settingVar(kSetMuteAll) != 0;
}
bool systemSeMuted() {
  if (slotScheme()) return slotMuted(VOL_SYS) || volumeOf(VOL_SYS) == 0;
  return settingVar(kSetMuteFifth) != 0 || settingVar(kSetMuteAll) != 0;
}
// The loop mute alone (the all-mute is asked separately by applyMutes).
bool loopMuteSet() { return settingVar(kSetMuteFifth) != 0 || (gConfig.loopUsesSeVolume != 0 && settingVar(kSetMuteEffects) != 0); }
bool loopsMuted() {
  if (slotScheme()) return slotMuted(VOL_LPSE);
  return settingVar(kSetMuteAll) != 0 || loopMuteSet();
}
// Outside the slot scheme the background voices follow the voice mute, although volumeOf takes
// their level from the fifth volume.
bool bgcvMuted() {
  if (slotScheme()) return slotMuted(VOL_BGCV) || volumeOf(VOL_BGCV) == 0;
  return settingVar(kSetMuteVoice) != 0 || settingVar(kSetMuteAll) != 0;
}

// While this screen is open, playLoop plays a sound once instead of looping it and leaves the
// remembered loop name alone.
bool configScreenOpen() { return gEngine.systemScreen == 4; }

// -1 marks an empty channel, so a second release does nothing.
void release(int& handle) {
  if (handle >= 0) platSoundRelease(handle);
  handle = -1;
}

void reportMissing(const char* prefix, const std::string& name) {
  reportScriptError(prefix + name + platUtf8ToCp932(" がない"));
}

// Effects, loops, system sounds: the third, second and first effect archives in turn.
int loadEffect(const std::string& name) {
  // Effects load at the normal rate, whatever factor was set before.
  platSetSoundRateFactor(1.0);
  if (!platResourceNameSafe(name)) return -1;
  // A name holding .MP3 in any letter case is used as it stands; otherwise .ogg is added, so DOOR
  // becomes DOOR.ogg.
  std::string file = upperCaseText(name).find(".MP3") != std::string::npos ? name : name + ".ogg";
  static const char* const kFolders[3] = {"zl_se3", "zl_se2", "zl_se"};
  for (const char* folder : kFolders) {
    int handle = platSoundLoad(std::string(folder) + "\\" + file);
    if (handle >= 0) return handle;
  }
  return -1;
}

// Blocking fade-out: 33 steps of 1 ms, then stop and release.
void fadeOutAndRelease(int& handle, int v) {
  // An empty channel returns without any wait, so callers need not test the handle.
  if (handle < 0) return;
  int level = masterScaled(v);
  // From level 128 the steps give 128, 124, 120 and so on to 0. The main thread is held for the
  // whole fade.
  for (int n = 32; n >= 0; --n) {
    platSoundSetVolume(handle, n * level / 32);
    platSleep(1);
  }
  platSoundStop(handle);
  release(handle);
}

// The factor counts in 256ths: volume 200 with factor 128 gives 100.
int voiceLevel() { return volumeOf(VOL_CV) * gSound.voiceFactor / 256; }
int bgcvLevel() { return volumeOf(VOL_BGCV) * gSound.bgcvFactor / 256; }

// The loop level before master scaling: ducked while a voice speaks.
int loopLevel(int ch) {
  int level = volumeOf(VOL_LPSE) * gSound.loopFactor[ch] / 256;
  int duck = std::clamp(sysVar(kSysLoopDucking), 0, 10);
  // A ducking of 3 turns level 100 into 70 while a voice speaks, and 10 silences the loop.
  if (duck != 0 && (voicePlaying() || speechPlaying())) level = (10 - duck) * level / 10;
  return level;
}

void setLoopVolume(int ch) {
  if (gSound.loops[ch] < 0) return;
  // The fade gain comes last, in 64 bits so that the product cannot overflow before the division.
  // A scaled level of 100 at gain 32768 plays at 50.
  platSoundSetVolume(gSound.loops[ch], (int)((int64_t)masterScaled(loopLevel(ch)) * gSound.loopGain[ch] / kLoopFull));
}

// Stops every loop, keeping the channel-0 loop name for a later restart.
void stopLoopsKeepingName() {
  // stopLoop clears loopName, so it is copied first; without the copy restartLoopName would have
  // nothing to start.
  std::string name = gSound.loopName;
  stopLoop(255);
  gSound.loopName = name;
}

void restartLoopName() {
  if (!gSound.loopName.empty()) playLoop(gSound.loopName, 0);
}

// A time of 0 stands for 2000. One step covers 60 units, so 2000 gives 33 steps, and 59 gives 0,
// which the callers treat as no gradual fade.
int fadeSteps(int time) { return (time == 0 ? 2000 : time) / 60; }


}  // namespace

// A volume as the sliders set it (0..255), whatever a system file or a script stored.
static int volumeSetting(int n) { return std::clamp(settingVar(n), 0, 255); }

// The slot scheme reads the volume of the slot the kind is mapped to, so several kinds can share
// one. Otherwise the kind picks its setting, and loopUsesSeVolume swaps the settings of loops and
// system sounds. An unknown kind has volume 0.
int volumeOf(int kind) {
  if (kind < VOL_MASTER || kind > VOL_BGCV) return 0;
  if (slotScheme()) return volumeSetting(kSetSlotVolumes + slotOf(kind));
  switch (kind) {
    case VOL_MASTER: return volumeSetting(kSetMasterVolume);
    case VOL_BGM: return volumeSetting(kSetMusicVolume);
    case VOL_CV: return volumeSetting(kSetVoiceVolume);
    case VOL_SE: return volumeSetting(kSetEffectVolume);
    case VOL_BGCV: return volumeSetting(kSetFifthVolume);
    case VOL_LPSE: return volumeSetting(gConfig.loopUsesSeVolume ? kSetEffectVolume : kSetFifthVolume);
    default: return volumeSetting(gConfig.loopUsesSeVolume ? kSetFifthVolume : kSetEffectVolume);  // VOL_SYS
  }
}

// Makes masterScaled return 0, so sounds go on unheard once their volume is next set.
bool soundPanicSilence() { return gEngine.systemScreen == 7; }

bool streamedMusic() { return gArchives.musicSource == 1; }

// The ramp can lower the master but not raise it: master 200 with ramp 50 gives 50. A rampLevel of
// -1 means that no ramp runs.
int currentMaster() {
  int master = volumeOf(VOL_MASTER);
  if (gSound.rampLevel >= 0 && gSound.rampLevel < master) master = gSound.rampLevel;
  return master;
}

// The divisor is 256 while volumes end at 255, so a full volume under a full master gives 254.
int masterScaled(int v) {
  if (!gSound.soundEnabled || soundPanicSilence()) return 0;
  return v * currentMaster() / 256;
}

// ---- music -----------------------------------------------------------------------------------

void soundReset() {
  streamStop();
  gMusic = MusicStream();
  SoundState fresh;
  std::copy(std::begin(gSound.volumeSlots), std::end(gSound.volumeSlots), fresh.volumeSlots);
  // The count carries on across the reset, because the interpreter compares it with the last count
  // it saw to notice a voice change.
  fresh.voiceChanges = gSound.voiceChanges;
  gSound = fresh;
  resetSpeech();
  // The volumes come from the system file: they are brought into the sliders' range here, once.
  auto clampVolumes = [](int first, int count) {
    bool any = false;
    for (int n = first; n < first + count; ++n) {
      setSettingVar(n, std::clamp(settingVar(n), 0, 255));
      any = any || settingVar(n) != 0;
    }
    return any;
  };
  // The result is not used here: slot volumes that are all 0 stay 0.
  clampVolumes(kSetSlotVolumes, 10);
  // Five zeros count as volumes not yet set and are replaced by the configured defaults. One
  // volume above 0 keeps all five as stored.
  if (!clampVolumes(kSetMasterVolume, 5))
    for (int n = 0; n < 5; ++n) setSettingVar(kSetMasterVolume + n, gConfig.values[kCfgDefaultVolumes + n]);
  if (!clampVolumes(kSetVoiceRowVolumes, 32))
    for (int n = 0; n < 32; ++n) setSettingVar(kSetVoiceRowVolumes + n, gConfig.values[kCfgDefaultVoiceRowVolumes + n]);
  // A number left here would make playMusic ignore the next request for that same track.
  setSysVar(kSysMusicPlaying, 0);
  createStreamDevice();
}

void startMusicStream(const std::string& archivePath, long offset) { streamStart(archivePath, offset); }

// The track is streamed straight out of the archive file from its byte offset. A result of 1 means
// it was not found and nothing was started.
int playMusicTrack(int number) {
  ResourceSource source;
  if (findMusicTrack(number, source) != 0) return 1;
  startMusicStream(source.archive->fileName, (long)source.archive->table.entries[source.index].offset);
  return 0;
}

int musicState() { return gMusic.state; }

void startOggMusic(const std::string& path, int number) {
  // The old track goes first, so an empty path or a failed load ends in silence.
  release(gSound.music);
  if (path.empty()) return;
  platSetSoundRateFactor(1.0);
  gSound.music = platSoundLoad(path);
  if (gSound.music < 0) return;
  // Only the first 32 tracks have a loop position; the others loop from the start.
  int loopMs = number >= 1 && number <= 32 ? gConfig.musicLoopMs[number - 1] : 0;
  platSoundSetLoopStartMs(gSound.music, loopMs);
  platSoundSetVolume(gSound.music, masterScaled(volumeOf(VOL_BGM)));
  platSoundPlay(gSound.music, sysVar(kSysMusicOnce) == 0);
  // A fade still running would turn the new track down and then stop it in soundFrame.
  gSound.musicFadeLeft = 0;
}

void playMusic(int number) {
  // Stored even when sound is not ready, so that resumeSound knows what to ask for later.
  setSysVar(kSysMusicRequested, number);
  if (!gSound.soundReady) return;
  // Track 0 means silence and ends streamed and Ogg music alike, whichever source is in use.
  if (number == 0) {
    streamStop();
    release(gSound.music);
    gSound.musicFadeLeft = 0;
    deleteMovieTemp();
    setSysVar(kSysMusicPlaying, 0);
    return;
  }
  if (number == sysVar(kSysMusicPlaying)) return;
  if (streamedMusic()) {
    streamStop();
    // Recorded as playing even when muted, so applyMutes knows which track to start once the mute
    // is lifted.
    setSysVar(kSysMusicPlaying, number);
    if (!musicMuted()) playMusicTrack(number);
    return;
  }
  release(gSound.music);
  setSysVar(kSysMusicPlaying, number);
  if (musicMuted()) return;
  char track[16];
  std::snprintf(track, sizeof track, "BGM%02d", number);
  startOggMusic(extractMovie(track, true), number);
}

// The playing number is cleared as the fade begins, so asking for the same track during the fade
// starts it anew.
void fadeMusic(int step) {
  setSysVar(kSysMusicPlaying, 0);
  if (streamedMusic()) {
    streamFade(step);
    return;
  }
  if (gSound.music >= 0 && step > 0) {
    // soundFrame takes the step off this count once a frame: a step of 100 fades the music out in
    // 30 frames.
    gSound.musicFadeLeft = 3000;
    gSound.musicFadeStep = step;
  }
}

// ---- voice and effect -------------------------------------------------------------------------

int playVoice(const std::string& name) {
  // Tested before the release, so a filtered or muted voice does not cut off the one now speaking.
  if (voiceFiltered(name) || voiceMuted()) return 1;
  gSound.voiceFactor = voiceFactor(name);
  release(gSound.voice);
  // Counted before the load, since the old voice has ended even if the new one turns out to be
  // missing.
  ++gSound.voiceChanges;
  if (name.empty()) return 1;
  int handle = -1;
  // When this variable is set, the file with an X after its name is tried first, V001X before
  // V001. The plain file is used if that fails.
  if (sysVar(kSysNamesChanged) != 0) handle = loadVoice(name + "X");
  if (handle < 0) {
    handle = loadVoice(name);
    if (handle < 0) {
      if (gVoices.skipped) return 1;
      reportMissing("CV: ", name);
      return -1;
    }
  }
  gSound.voice = handle;
  // Background voices are turned down rather than stopped, so they can be raised again after the
  // voice.
  for (int h : gSound.bgcv)
    if (h >= 0) platSoundSetVolume(h, 0);
  platSoundSetVolume(handle, masterScaled(voiceLevel()));
  platSoundPlay(handle, false);
  return 0;
}

void rememberVoice(const std::string& name, int line) {
  gSound.lastVoiceName = name;
  gSound.lastVoiceLine = line;
  if (gEngine.skipMode != 0) gSound.skippedVoiceName = name;
}

void stopVoice() {
  // Counted even when the channel is empty, so the stop is still seen as a change.
  ++gSound.voiceChanges;
  if (gSound.voice < 0) return;
  fadeOutAndRelease(gSound.voice, voiceLevel());
  for (int h : gSound.bgcv)
    if (h >= 0) platSoundSetVolume(h, masterScaled(bgcvLevel()));
}

// A voice that has run out keeps its handle until the next voice or stop, so the handle alone does
// not prove that it sounds.
bool voicePlaying() { return gSound.voice >= 0 && platSoundPlaying(gSound.voice); }
bool sePlaying() { return gSound.se >= 0 && platSoundPlaying(gSound.se); }

void playSe(const std::string& name) {
  if (voiceFiltered(name) || seMuted() || volumeOf(VOL_SE) == 0) return;
  release(gSound.se);
  // An empty name stops the current effect, as the release has already been done.
  if (name.empty()) return;
  int handle = loadEffect(name);
  if (handle < 0) {
    reportMissing("SE: ", name);
    return;
  }
  gSound.se = handle;
  platSoundSetVolume(handle, masterScaled(volumeOf(VOL_SE)));
  platSoundPlay(handle, false);
}

void stopSe() {
  if (gSound.se < 0) return;
  // Silenced a millisecond before the release, so the effect is not cut off at its full level.
  platSoundSetVolume(gSound.se, 0);
  platSleep(1);
  release(gSound.se);
}

void fadeOutSe() { fadeOutAndRelease(gSound.se, volumeOf(VOL_SE)); }

void playSystemSe(int number) {
  if (systemSeMuted()) return;
  // Four channels are used in turn, so the fifth sound in a row takes over the channel of the
  // first.
  int& slot = gSound.systemSe[gSound.systemSeNext & 3];
  if (slot >= 0 && platSoundPlaying(slot)) platSoundStop(slot);
  release(slot);
  char name[16];
  std::snprintf(name, sizeof name, "SSE%02d", number);
  slot = loadEffect(name);
  // A missing system sound is not reported and does not advance the turn.
  if (slot < 0) return;
  platSoundSetVolume(slot, masterScaled(volumeOf(VOL_SYS)));
  platSoundPlay(slot, false);
  gSound.systemSeNext = (gSound.systemSeNext + 1) % 4;
}

// ---- loops ------------------------------------------------------------------------------------

void playLoop(const std::string& name, int ch) {
  if (ch < 0 || ch > 7) return;
  // Remembered before the mute test, so a loop asked for while muted can start when the mute is
  // lifted.
  if (!configScreenOpen() && ch == 0) gSound.loopName = name;
  if (voiceFiltered(name) || loopsMuted() || volumeOf(VOL_LPSE) == 0) return;
  // After a crossfade the current loop may live on channel 1, and a call for channel 0 follows it
  // there.
  if (ch == 0 && gSound.crossfadeIndex == 1) ch = 1;
  if (name.empty()) {
    stopLoop(ch);
    return;
  }
  gSound.loopFactor[ch] = voiceFactor(name);
  fadeOutAndRelease(gSound.loops[ch], volumeOf(VOL_LPSE));
  int handle = loadEffect(name);
  if (handle < 0) {
    reportMissing("SE: ", name);
    return;
  }
  gSound.loops[ch] = handle;
  gSound.loopGain[ch] = kLoopFull;
  // Drops any fade the channel was in; soundFrame would otherwise carry it on with the new loop.
  gSound.loopStep[ch] = 0;
  setLoopVolume(ch);
  platSoundPlay(handle, !configScreenOpen());
}

void fadeInLoop(const std::string& name, int ch, int time) {
  if (ch < 0 || ch > 7) return;
  if (voiceFiltered(name) || loopsMuted() || volumeOf(VOL_LPSE) == 0) return;
  gSound.loopFactor[ch] = voiceFactor(name);
  fadeOutAndRelease(gSound.loops[ch], volumeOf(VOL_LPSE));
  int handle = loadEffect(name);
  if (handle < 0) {
    reportMissing("SE: ", name);
    return;
  }
  gSound.loops[ch] = handle;
  gSound.loopGain[ch] = 0;
  int steps = fadeSteps(time);
  // For 2000 the step is 65536 / 33 = 1985, which reaches full gain on the 34th frame. With no
  // steps the next frame brings full gain at once.
  gSound.loopStep[ch] = steps > 0 ? kLoopFull / steps : kLoopFull;
  platSoundSetVolume(handle, 0);
  platSoundPlay(handle, true);
  if (ch == 0) gSound.loopName = name;
}

void fadeOutLoop(int ch, int time) {
  if (ch < 0 || ch > 7) return;
  int steps = fadeSteps(time);
  for (int c = 0; c < 8; ++c) {
    // Channel 0 stands for all eight here, whereas stopLoop uses 255 for that.
    if (ch != 0 && c != ch) continue;
    if (gSound.loops[c] < 0) {
      gSound.loopGain[c] = 0;
      gSound.loopStep[c] = 0;
      continue;
    }
    // Taken from the present gain, so a loop caught halfway through its fade-in needs about as
    // many frames to fall as a full one.
    int step = steps > 0 ? -gSound.loopGain[c] / steps : 0;
    gSound.loopStep[c] = step;
    // Too short to fade: silent at once, released by the next frame.
    if (step == 0) {
      gSound.loopGain[c] = 0;
      // Not 0, because soundFrame passes over a step of 0 and would leave the silent loop on its
      // channel.
      gSound.loopStep[c] = -1;
    }
  }
}

void crossfadeLoop(const std::string& name, int time) {
  if (voiceFiltered(name) || loopsMuted()) return;
  // Channels 0 and 1 take turns: the new loop rises on one while the old falls on the other.
  int old = gSound.crossfadeIndex & 1, next = 1 - old;
  int handle = loadEffect(name);
  if (handle < 0) {
    reportMissing("SE: ", name);
    return;
  }
  // Switched after the load has worked, so a missing file leaves the old loop as it was.
  gSound.crossfadeIndex = next;
  release(gSound.loops[next]);
  gSound.loops[next] = handle;
  gSound.loopFactor[next] = voiceFactor(name);
  int steps = fadeSteps(time);
  int up = steps > 0 ? kLoopFull / steps : kLoopFull;
  gSound.loopGain[next] = 0;
  gSound.loopStep[next] = up;
  // Starting from full gain with the opposite step keeps the sum of both gains at 65536 during the
  // fade.
  gSound.loopGain[old] = kLoopFull;
  gSound.loopStep[old] = -up;
  platSoundSetVolume(handle, 0);
  platSoundPlay(handle, true);
}

void stopLoop(int ch) {
  for (int c = 0; c < 8; ++c) {
    if (ch != 255 && c != ch) continue;
    fadeOutAndRelease(gSound.loops[c], volumeOf(VOL_LPSE));
    gSound.loopGain[c] = 0;
    gSound.loopStep[c] = 0;
  }
  gSound.loopName.clear();
}

// ---- multi and background voices -------------------------------------------------------------

void playMulti(const std::string& name) {
  if (name == "OFF") {
    for (int c = 0; c < 8; ++c) {
      release(gSound.multi[c]);
      gSound.multiNames[c].clear();
    }
    return;
  }
  int level = 0;
  // Looked up as a voice first and as an effect second; where it is found decides which volume and
  // mute apply.
  int handle = loadVoice(name);
  if (handle >= 0) {
    // The kind is known only after loading, so the mute is tested here and the handle given back.
    if (voiceFiltered(name) || voiceMuted()) {
      platSoundRelease(handle);
      return;
    }
    level = volumeOf(VOL_CV) * voiceFactor(name) / 256;
  } else {
    handle = loadEffect(name);
    if (handle < 0) {
      reportMissing("SE: ", name);
      return;
    }
    if (seMuted() || volumeOf(VOL_SE) == 0) {
      platSoundRelease(handle);
      return;
    }
    level = volumeOf(VOL_SE);
  }
  // Takes the first free channel. When all eight are busy, channel 0 is given up.
  int c = 0;
  while (c < 8 && gSound.multi[c] >= 0) ++c;
  if (c == 8) c = 0;
  release(gSound.multi[c]);
  gSound.multi[c] = handle;
  // Kept with the channel, so applyVolumes can rescale it without knowing whether it is a voice or
  // an effect.
  gSound.multiVolume[c] = level;
  gSound.multiNames[c] = upperCaseText(name);
  platSoundSetVolume(handle, masterScaled(level));
  platSoundPlay(handle, false);
}

void releaseBgcv() {
  for (int& h : gSound.bgcv) {
    if (h >= 0) platSoundStop(h);
    release(h);
  }
}

void playBgcv(const std::string& names) {
  std::string name = names == "OFF" ? "" : names;
  // Stored before the mute test, so that applyMutes can start these voices again in the slot
  // scheme.
  gSound.bgcvName = name;
  releaseBgcv();
  if (name.empty() || bgcvMuted()) return;
  std::string parts[2];
  // A dot joins two voices: A.B plays A and B together, both looping. Without a dot the whole text
  // is one name.
  size_t dot = name.find('.');
  int count = dot == std::string::npos ? 1 : 2;
  parts[0] = name.substr(0, dot);
  if (count == 2) parts[1] = name.substr(dot + 1);
  bool loop = count == 2 || !configScreenOpen();
  for (int k = 0; k < count; ++k) {
    if (parts[k].empty() || voiceFiltered(parts[k])) continue;
    gSound.bgcvFactor = voiceFactor(parts[k]);
    int handle = loadVoice(parts[k]);
    if (handle < 0) {
      if (!gVoices.skipped) reportMissing("CV: ", parts[k]);
      return;
    }
    gSound.bgcv[k] = handle;
    // Starts silent while the voice channel holds a handle; stopVoice raises it later.
    platSoundSetVolume(handle, gSound.voice >= 0 ? 0 : masterScaled(bgcvLevel()));
    platSoundPlay(handle, loop);
  }
}

// ---- volumes, mutes, pause ------------------------------------------------------------------

void applyVolumes() {
  if (gSound.music >= 0) platSoundSetVolume(gSound.music, masterScaled(volumeOf(VOL_BGM)));
  streamVolume();
  if (gSound.voice >= 0) platSoundSetVolume(gSound.voice, masterScaled(voiceLevel()));
  if (gSound.se >= 0) platSoundSetVolume(gSound.se, masterScaled(volumeOf(VOL_SE)));
  // Both background voices, with their factor, and only while no voice holds the channel.
  if (gSound.voice < 0 && !speechPlaying())
    for (int h : gSound.bgcv)
      if (h >= 0) platSoundSetVolume(h, masterScaled(bgcvLevel()));
  for (int c = 0; c < 8; ++c) setLoopVolume(c);
  for (int h : gSound.systemSe)
    if (h >= 0) platSoundSetVolume(h, masterScaled(volumeOf(VOL_SYS)));
  for (int c = 0; c < 8; ++c)
    if (gSound.multi[c] >= 0) platSoundSetVolume(gSound.multi[c], masterScaled(gSound.multiVolume[c]));
}

// Brings sound already playing in line with the mutes. A stream is paused and resumed in place,
// while loops are stopped and later restarted by name.
void applyMutes() {
  // The stream object is the streaming device of the music archive; Ogg music has none.
  const bool streamObject = streamedMusic() && gSound.soundReady;
  auto pauseIfPlaying = [] {
    if (gMusic.state == 1) streamPause();
  };
  // The music step; false when Ogg music ends the reaction here.
  auto musicStep = [&](bool muted) {
    if (muted) {
      if (!streamObject) return false;
      pauseIfPlaying();
      return true;
    }
    if (!streamObject || !gMusic.open) {
      // Ogg music restarts from its beginning; streamed music muted since its start begins now.
      int old = sysVar(kSysMusicPlaying);
      if (old != 0) {
        // Set to 0 first, or playMusic would take the track as already playing and return.
        setSysVar(kSysMusicPlaying, 0);
        playMusic(old);
      }
      return streamObject;
    }
    if (gMusic.state == 2) streamResume();
    return true;
  };
  if (slotScheme()) {
    uint32_t bits = (uint32_t)settingVar(kSetSlotMutes);
    auto muted = [&](int kind) { return ((bits >> slotOf(kind)) & 1) != 0; };
    if (muted(VOL_MASTER)) {
      pauseIfPlaying();
      stopLoopsKeepingName();
      releaseBgcv();
      return;
    }
    if (!musicStep(muted(VOL_BGM))) return;
    if (muted(VOL_LPSE))
      stopLoopsKeepingName();
    else
      restartLoopName();
    if (muted(VOL_BGCV))
      releaseBgcv();
    else
      playBgcv(gSound.bgcvName);
    // Voices and effects are ended by their mute but not started again when it is lifted, unlike
    // loops and background voices.
    if (muted(VOL_CV)) stopVoice();
    if (muted(VOL_SE)) fadeOutSe();
    return;
  }
  if (settingVar(kSetMuteAll) != 0) {
    pauseIfPlaying();
    stopLoopsKeepingName();
    return;
  }
  if (!musicStep(settingVar(kSetMuteMusic) != 0)) return;
  if (loopMuteSet())
    stopLoopsKeepingName();
  else
    restartLoopName();
}

void pauseSound() {
  // With Ogg music a pause changes nothing: music and loops play on.
  if (!streamedMusic()) return;
  if (gMusic.state == 1) streamPause();
  stopLoopsKeepingName();
}

void resumeSound() {
  // With no stream open the last requested track is asked for again. playMusic leaves it alone if
  // it is still marked as playing.
  if (!gMusic.open)
    playMusic(sysVar(kSysMusicRequested));
  else if (gMusic.state == 2)
    streamResume();
  restartLoopName();
}

void forgetSoundName() { gSound.lastVoiceName.clear(); }

// ---- per frame --------------------------------------------------------------------------------

void soundFrame() {
  if (!gSound.soundReady) return;
  // Focus: silent while the window is inactive, unless sound plays in the background.
  if (settingVar(kSetSoundInBackground) != 0) {
    gSound.soundEnabled = 1;
  } else if ((gEngine.windowActive != 0) != (gSound.soundEnabled != 0)) {
    // Reached when the focus and the stored flag differ, so one change of focus starts one ramp.
    gSound.soundEnabled = gEngine.windowActive != 0;
    // Becoming active, the master level rises from 0 one step a millisecond. It rises with the
    // clock over the frames that follow rather than in a loop that would hold the game still.
    gSound.rampLevel = gSound.soundEnabled ? 0 : -1;
    gSound.rampStart = platClock();
    // Applied at once, so losing the focus silences the channels in this same frame.
    applyVolumes();
  }
  if (gSound.rampLevel >= 0) {
    int elapsed = platClock() - gSound.rampStart;
    // With a master of 200 the ramp runs from 0 to 198 and is dropped at 199. A clock that steps
    // back gives 0, not a negative level.
    gSound.rampLevel = elapsed >= volumeOf(VOL_MASTER) - 1 ? -1 : std::max(elapsed, 0);
    applyVolumes();
  }
  // Self-voicing goes on to its next text (before the music fade, which may end the update here).
  speechFrame();
  // Ogg music fade: it holds the rest of the update until it ends.
  if (gSound.musicFadeLeft > 0) {
    gSound.musicFadeLeft -= gSound.musicFadeStep;
    if (gSound.musicFadeLeft > 0) {
      // With volume 200 and 1500 left, the level is 100 before master scaling.
      platSoundSetVolume(gSound.music, masterScaled(volumeOf(VOL_BGM) * gSound.musicFadeLeft / 3000));
      return;
    }
    gSound.musicFadeLeft = 0;
    platSoundSetVolume(gSound.music, 0);
    // Releases the track and also stores 0 as the requested one, so resumeSound does not bring it
    // back.
    playMusic(0);
  }
  // Background voice 0 waits under a voice and comes back when it ends.
  if (gSound.bgcv[0] >= 0 && gSound.voice >= 0)
    platSoundSetVolume(gSound.bgcv[0], voicePlaying() ? 0 : masterScaled(bgcvLevel()));
  // Self-voicing holds the background voices down as a voice does; applyVolumes brings them back.
  if (speechPlaying())
    for (int h : gSound.bgcv)
      if (h >= 0) platSoundSetVolume(h, 0);
  for (int c = 0; c < 8; ++c) {
    int step = gSound.loopStep[c];
    if (step == 0) continue;
    gSound.loopGain[c] += step;
    if (step < 0 && gSound.loopGain[c] < 1) {
      gSound.loopGain[c] = 0;
      gSound.loopStep[c] = 0;
      if (gSound.loops[c] >= 0) platSoundStop(gSound.loops[c]);
      release(gSound.loops[c]);
      // The name goes with the loop, so lifting a mute does not revive one that was faded out.
      if (c == 0) gSound.loopName.clear();
    } else if (step > 0 && gSound.loopGain[c] > 65535) {
      // Capped because the last step overshoots: 34 steps of 1985 make 67490.
      gSound.loopGain[c] = kLoopFull;
      gSound.loopStep[c] = 0;
    }
  }
  // Comes after the gain steps, so the new gains are heard in this frame.
  applyVolumes();
  for (int& h : gSound.multi)
    if (h >= 0 && !platSoundPlaying(h)) release(h);
  streamRefill();
}
