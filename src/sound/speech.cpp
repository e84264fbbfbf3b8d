/*
 * Speaks texts one after another: say turns a text into a sound handle and queues it, startNext
 * moves the front handle from waiting to playing, and speechFrame, run once a frame, releases a
 * finished sound and starts the next. A handle sits in playing or in waiting, never both, so
 * stopSpeech can release what it finds in the two.
 */
#include "sound/speech.h"

#include <deque>

#include "base/config.h"
#include "platform/platform.h"
#include "sound/channels.h"

namespace {

struct Speech {
  int playing = -1;         // the sound being said
  std::deque<int> waiting;  // sounds synthesised (or being synthesised) to be said after it
  std::vector<std::string> handed;  // every text given to the synthesiser, for tests
};
Speech gSpeech;

int speechVolume() { return masterScaled(volumeOf(VOL_CV)); }

void startNext() {
  // A started sound makes playing non-negative, so one call starts at most one and does nothing
  // while another holds the channel.
  while (gSpeech.playing < 0 && !gSpeech.waiting.empty()) {
    gSpeech.playing = gSpeech.waiting.front();
    gSpeech.waiting.pop_front();
    platSoundSetVolume(gSpeech.playing, speechVolume());
    platSoundPlay(gSpeech.playing, false);
  }
}

void say(const std::string& text, bool now) {
  if (!selfVoicingOn() || text.empty()) return;
  // Cutting off comes before synthesis, so the old speech ends even if the new text gives no
  // sound.
  if (now) stopSpeech();
  gSpeech.handed.push_back(text);
  int sound = platSpeechLoad(text);
  if (sound < 0) return;
  gSpeech.waiting.push_back(sound);
  startNext();
}

}  // namespace

bool selfVoicingOn() { return gConfig.selfVoicing != 0; }

void setSelfVoicingNow(bool on) {
  if (on == selfVoicingOn()) return;
  gConfig.selfVoicing = on ? 1 : 0;
  if (!on) {
    stopSpeech();
    return;
  }
  // The setting is already on here; say would drop the text otherwise.
  speakNow(platUtf8ToCp932("よみあげ、おん"));
}

void setSelfVoicing(bool on) {
  setSelfVoicingNow(on);
  platSettingsSetInt(userSettingsKey(), gConfig.registrySection, "SELF_VOICING", gConfig.selfVoicing);
}

void speakAfter(const std::string& textCp932) { say(textCp932, false); }
void speakNow(const std::string& textCp932) { say(textCp932, true); }
void speakLabel(const std::string& textCp932) { say(textCp932, true); }

void stopSpeech() {
  if (gSpeech.playing >= 0) {
    platSoundStop(gSpeech.playing);
    platSoundRelease(gSpeech.playing);
    gSpeech.playing = -1;
  }
  for (int h : gSpeech.waiting) platSoundRelease(h);
  gSpeech.waiting.clear();
}

bool speechPlaying() { return gSpeech.playing >= 0 && platSoundPlaying(gSpeech.playing); }

const std::vector<std::string>& spokenTexts() { return gSpeech.handed; }

void speechFrame() {
  if (gSpeech.playing < 0) return;
  if (!platSoundPlaying(gSpeech.playing)) {
    platSoundRelease(gSpeech.playing);
    gSpeech.playing = -1;
    startNext();
  }
  if (gSpeech.playing >= 0) platSoundSetVolume(gSpeech.playing, speechVolume());
}

void resetSpeech() { gSpeech = Speech(); }
