// The configuration screen.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

// Per-frame work of the configuration screen.
void configTick();
// Press on the configuration screen.
bool configPress(int bits);
// Release on the configuration screen.
void configRelease(int bits);
// Pointer moved over the configuration screen.
void configHover();
// Opens the configuration screen.
void openConfig();
// Closes the configuration screen.
void closeConfig();
// The voice-continues setting: a click does not stop the voice.
bool voiceContinues();
// The wheel opens the backlog screen rather than the in-window backlog.
bool wheelOpensBacklogScreen();
