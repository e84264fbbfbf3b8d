#include "sound/channels.h"

void soundFrame() {}
void soundReset() {}
bool voicePlaying() { return false; }
bool sePlaying() { return false; }
void stopVoice() {}
void stopSe() {}
void stopLoop(int channel) {}
void playMusic(int number) {}
void forgetSoundName() {}
void releaseBgcv() {}
void pauseSound() {}
void resumeSound() {}
void startMusicStream(const std::string&, long) {}
