// Sound channels: music, voice, effects, loops, background voices.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

#include <string>

// Per-frame sound update.
void soundFrame();
// Clears every channel and fills unset volumes with defaults.
void soundReset();
// True while the voice channel plays.
bool voicePlaying();
// True while the effect channel used for waits plays.
bool sePlaying();
// Fades the voice out and restores background voices.
void stopVoice();
// Stops the effect channel.
void stopSe();
// Stops a loop channel (255 for all).
void stopLoop(int channel);
// Starts, keeps or stops music (0 stops).
void playMusic(int number);
// Clears the remembered sound name kept for saves.
void forgetSoundName();
// Stops and releases both background-voice channels at once.
void releaseBgcv();
// Pauses all sound (emergency picture, full-screen viewers).
void pauseSound();
// Restores the sound paused by pauseSound.
void resumeSound();
// Starts a voice; 0 started, 1 skipped, -1 not found.
int playVoice(const std::string& name);
// Remembers the last voice and its line (backlog and saves).
void rememberVoice(const std::string& name, int line);
// Plays a sound effect once on the effect channel.
void playSe(const std::string& name);
// Starts a looping effect on a channel.
void playLoop(const std::string& name, int channel);
// Fades the effect channel out.
void fadeOutSe();
// Fades the music out by a fade step and stops it.
void fadeMusic(int step);
// Fades a loop channel out over a time (0 = all).
void fadeOutLoop(int channel, int time);
// Starts a loop at gain 0 and raises it over a time.
void fadeInLoop(const std::string& name, int channel, int time);
// Fades a new loop in while the other loop channel fades out.
void crossfadeLoop(const std::string& name, int time);
// Plays a multi-sound (MULTI, SYNC).
void playMulti(const std::string& name);
// Starts the background voices and remembers the name ("" stops them).
void playBgcv(const std::string& name);
// Streams the music entry at offset of the music archive (engine path relative to the game folder).
void startMusicStream(const std::string& archivePath, long offset);
