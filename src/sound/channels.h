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
// Streams the music entry at offset of the music archive (engine path relative to the game folder).
void startMusicStream(const std::string& archivePath, long offset);
