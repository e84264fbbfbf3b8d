// Numbers of the settings variables (the G bank) that the engine reads or writes: the player's
// settings, kept in the system file. Scripts see the same numbers (G67 is kSetWindowOpacity).
#pragma once

// ---- voices -----------------------------------------------------------------------------------
constexpr int kSetVoiceRowVolumes = 10;  // G10..G41: volume of voice-filter row n (0..255)
constexpr int kSetVoiceRate = 43;        // voice playback rate (0 normal, 255 half speed)
constexpr int kSetVoiceRowsOff = 45;     // bit n set: voices of filter row n are switched off

// ---- text window ------------------------------------------------------------------------------
constexpr int kSetTintBlue = 46;         // blue of the text-window tint
constexpr int kSetTintGreen = 47;        // green of the text-window tint
constexpr int kSetTintRed = 48;          // red of the text-window tint
constexpr int kSetTintWindow = 49;       // non-zero: tint the text window

// ---- play -------------------------------------------------------------------------------------
constexpr int kSetMovieMode = 52;        // 0 picture sequence, 1 none, 2 movie file
constexpr int kSetMuteAll = 53;          // non-zero silences everything (five-volume scheme)
constexpr int kSetReadTextColour = 54;   // show read text in the read-text colour
constexpr int kSetSkipAfterChoice = 55;  // keep skipping after a choice
constexpr int kSetBacklogStyle = 56;     // 0 scene replay, 1 list
constexpr int kSetSoundInBackground = 57;  // sound stays on while the window is inactive
constexpr int kSetTextSpeed = 58;        // text speed 0..255
constexpr int kSetSecondVoicesOff = 59;  // non-zero: voices of the second voice archive are dropped
constexpr int kSetPointerToChoice = 60;  // move the pointer to the first option or the yes button
constexpr int kSetShortEffects = 62;     // shorten effects
constexpr int kSetVoiceContinues = 63;   // the voice keeps playing when the message is clicked on
constexpr int kSetSmallPictureCache = 64;  // keep a smaller picture cache
constexpr int kSetSkipUnread = 65;       // 0 stop at unread text, 1 also resume, 2 skip it too
constexpr int kSetRightClickAction = 66; // what a right click does (0..4)
constexpr int kSetWindowOpacity = 67;    // text-window opacity 0..255
constexpr int kSetAutoSpeed = 69;        // auto-advance speed

// ---- volumes ----------------------------------------------------------------------------------
constexpr int kSetSlotVolumes = 71;      // G71..G80: the ten volume slots of the slot scheme
constexpr int kSetSlotMutes = 81;        // bit n set mutes volume slot n
constexpr int kSetRadioGroups = 86;      // G86..G89: choices of the four configuration radio groups
constexpr int kSetMasterVolume = 90;     // five-volume scheme: master
constexpr int kSetMusicVolume = 91;      // music
constexpr int kSetVoiceVolume = 92;      // voices
constexpr int kSetEffectVolume = 93;     // sound effects
constexpr int kSetFifthVolume = 94;      // the fifth volume shared by the other kinds
constexpr int kSetMuteMusic = 95;        // non-zero mutes music
constexpr int kSetMuteVoice = 96;        // non-zero mutes voices
constexpr int kSetMuteEffects = 97;      // non-zero mutes sound effects
constexpr int kSetMuteFifth = 98;        // non-zero mutes the fifth group
