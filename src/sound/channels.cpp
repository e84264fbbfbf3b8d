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
int playVoice(const std::string&) { return 1; }
void rememberVoice(const std::string&, int) {}
void playSe(const std::string&) {}
void playLoop(const std::string&, int) {}
void fadeOutSe() {}
void fadeMusic(int) {}
void fadeOutLoop(int, int) {}
void fadeInLoop(const std::string&, int, int) {}
void crossfadeLoop(const std::string&, int) {}
void playMulti(const std::string&) {}
void playBgcv(const std::string&) {}
void startMusicStream(const std::string&, long) {}
