// Self-voicing: the text the player reads, spoken by the platform's synthesiser on a channel of
// its own, at the voice volume and ducking the loops and background voices as a voice does. The
// setting is the player's ("SELF_VOICING" in the settings store, gConfig.selfVoicing); while it
// is off nothing here makes a sound. Texts are plain CP932 (the page's markup taken out first,
// text/spoken_text.h).
#pragma once

#include <string>
#include <vector>

// Whether self-voicing is on.
bool selfVoicingOn();
// Turns it on or off and keeps the choice in the settings store; turning it off stops the
// speech, turning it on says so.
void setSelfVoicing(bool on);
// The same without storing it (the config screen stores on "keep").
void setSelfVoicingNow(bool on);
// Says a text after what is being said (a message line and the lines that come with it).
void speakAfter(const std::string& textCp932);
// Says a text now, cutting off what was being said.
void speakNow(const std::string& textCp932);
// Says the label of the control that has just taken the focus (cuts off what was being said).
void speakLabel(const std::string& textCp932);
// Stops the speech and forgets what was waiting to be said.
void stopSpeech();
// True while something is being said (or synthesised to be said).
bool speechPlaying();
// The texts handed to the synthesiser so far, oldest first (tests look at them).
const std::vector<std::string>& spokenTexts();
// Once a frame from the sound update: the next waiting text starts when one ends, and the
// volume follows the voice volume.
void speechFrame();
// Forgets every speech handle (a new run: the platform freed the sounds).
void resetSpeech();
