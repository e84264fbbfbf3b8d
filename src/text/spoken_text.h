// What self-voicing says of the page: a message line without its markup, ruby read as its
// reading, the speaker's name before the line, the choices offered. The page, the name plate and
// the choice list call the hooks below; each does nothing while self-voicing is off.
#pragma once

#include <string>
#include <vector>

// The words of a message line (CP932) as they are read: tags and line breaks taken out, a
// "[NAME x]" tag read as x, and a ruby tag "[~reading]" read as its reading in place of the
// run of kanji that follows it (the base text the ruby stands over). A ruby with no kanji after
// it is not read: its base is read as written.
std::string spokenText(const std::string& lineCp932);

// A message line was added to the page: it is said, after the speaker's name when a name was
// given since the last line. A line that follows a click wait cuts off what was being said (the
// player went on); lines shown together are said one after the other. Nothing while skipping.
void voiceMessageLine(const std::string& lineCp932);
// The name plate shows a name ("" none): it is said before the next line.
void voiceSpeakerName(const std::string& nameCp932);
// The page was cleared: what was being said stops.
void voicePageCleared();
// A message click is awaited (the frame step sees it): the next line cuts off the speech.
void voiceClickWait();
// Choices are offered: their texts are said in order after the line that asks.
void voiceChoices(const std::vector<std::string>& textsCp932);
// Forgets a name waiting to be said and the click wait (a new run's empty page).
void resetSpokenState();
