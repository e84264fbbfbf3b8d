/*
 * Lays message lines out into a page of glyph and event items, reveals them step by step and hands
 * the finished text to the backlog. addMessageLine keeps the raw line, and layoutMessageLine turns
 * it into items of gPage, whose countdowns come from a running total. In a frame revealPage goes
 * first, counting down and running events; drawPage then draws the range it left, and
 * applyPageEffects carries out the scene changes held back until the frame was drawn.
 * completeTyping and finishMessage cut the countdowns short. clearPage records the text, frees the
 * textures and starts the next page.
 */
#include "text/message.h"

#include <algorithm>
#include <cstdio>

#include "base/config.h"
#include "base/config_fields.h"
#include "base/engine_state.h"
#include "base/field_rules.h"
#include "base/setting_vars.h"
#include "base/system_vars.h"
#include "base/text_case.h"
#include "base/variables.h"
#include "graphics/layers.h"
#include "graphics/objects.h"
#include "graphics/sprites.h"
#include "graphics/transitions.h"
#include "platform/platform.h"
#include "sound/channels.h"
#include "system/backlog.h"
#include "text/glyph_atlas.h"
#include "text/spoken_text.h"
#include "text/string_drawing.h"
#include "text/text_window.h"

// origin, revealFrom and revealTo are indexes into items, so items are only appended until the
// whole page is cleared.
MessagePage gPage;

namespace {

// Searched from front to back by noStartCharacter, so the order does not matter. Code 0, which
// followingCode gives at the end of a line, must stay out of it.
constexpr int kNoStart[] = {0x8141, 0x8142, 0x8176, 0x8178, 0x8145, 0x8148, 0x8149, 0x815B, 0x815C,
                            0x8160, 0x8163, 0x817A, 0x817C, 0x8158, 0x8340, 0x8342, 0x8344, 0x8346,
                            0x8348, 0x8362, 0x8383, 0x8385, 0x8387, 0x838E, 0x8395, 0x8396, 0x829F,
                            0x82A1, 0x82A3, 0x82A5, 0x82A7, 0x82C1, 0x82E1, 0x82E3, 0x82E5, 0x82EC};

// These go into the indent column at the start of a line: the bracket fills columns 0 and 1, and
// the text after it lines up with the indented lines at column 2.
bool openingBracket(int code) { return code == 0x8175 || code == 0x8177 || code == 0x8169 || code == 0x8179; }

// The break is the two characters backslash and n, not a newline byte. Callers must advance by
// whole characters, because a backslash byte can also be the second half of a Shift-JIS character.
bool isLineBreak(const std::string& t, size_t i) {
  return i + 1 < t.size() && t[i] == '\\' && (t[i + 1] == 'n' || t[i + 1] == 'N');
}

// At least 1, because a limit of 0 would put a break before every character.
int charsPerLine() { return std::max(1, (int)sysVar(kSysCharsPerLine)); }
int linesPerPage() { return std::max(1, (int)sysVar(kSysLinesPerPage)); }
int columnWidth() { return sysVar(kSysColumnWidth); }
int lineHeight() { return sysVar(kSysLineHeight); }
bool indentOn() { return gConfig.values[kCfgTextIndent] != 0; }

// Prepared hiragana textures are shared between items, so only a texture made for this item is
// freed. Resetting both fields makes a second call harmless.
void freeItem(PageItem& it) {
  if (it.ownTexture) platTextureFree(it.texture);
  it.texture = -1;
  it.ownTexture = false;
}

// The indent is not applied here: lineStart leaves it to the next glyph, since an opening bracket
// starts further left.
void nextLine() {
  gPage.line += 1;
  gPage.column = 0;
  gPage.lineStart = true;
}

// Reveal countdown and step of a new glyph from the running total.
void timeGlyph(PageItem& it, bool sized) {
  // The speed is read for each glyph as it is laid out, so a changed setting affects only later
  // glyphs. Skip mode outranks the [S] override.
  int b = gEngine.skipMode ? 255 : textSpeed();
  if (!gEngine.skipMode && gPage.speedOverride != 0) b = gPage.speedOverride;
  if (sized) {
    // Sized glyphs leave the running total alone, so a ruby text or a run of large characters
    // starts from one shared countdown instead of appearing one by one.
    it.step = 10;
  } else if (b >= 255) {
    it.step = 255;
  } else {
    b = std::max(b, 0);
    // At speed 128 the step is 40 and each glyph adds 127 / 3 + 2 = 44 to the total. On a page
    // starting at 255 the glyphs get 299, 343, 387 and so on, and each shows once its countdown is
    // below 256.
    it.step = b / 4 + 8;
    gPage.revealTotal += (255 - b) / 3 + 2;
  }
  it.countdown = gPage.revealTotal;
}

bool addItem(const PageItem& it) {
  if ((int)gPage.items.size() >= kPageItemLimit) return false;
  gPage.items.push_back(it);
  return true;
}

// A glyph item at (x, y) of the text area; size 0 from the atlas, otherwise sized at px pixels.
void addGlyph(int code, int x, int y, int line, int sizedPixels, int sizeClass) {
  // Tested before a texture is made: a glyph that did not fit in the list would leave a texture
  // that nobody frees.
  if ((int)gPage.items.size() >= kPageItemLimit) return;
  PageItem it;
  it.code = code;
  it.x = x;
  it.y = y;
  it.line = line;
  it.size = sizeClass;
  it.colour = gPage.colour;
  it.effect = gPage.effect != 0 ? gPage.effect : (int)sysVar(kSysTextEffect);
  // An unknown effect number falls back to 0, the plain fade.
  if (it.effect < 0 || it.effect > 6) it.effect = 0;
  if (sizedPixels > 0) {
    if (renderGlyph(code, sizedPixels) == 0) {
      // The sized buffer holds only the last glyph rendered, so its texture is made before another
      // one can replace it.
      it.texture = makeGlyphTexture(gGlyphs.sized.data(), gGlyphs.sizedWidth, gGlyphs.sizedHeight);
      it.ownTexture = it.texture >= 0;
    }
    it.width = gGlyphs.sizedWidth;
    it.height = gGlyphs.sizedHeight;
  } else {
    it.width = gGlyphs.cellWidth;
    it.height = gGlyphs.cellHeight;
    int kana = kanaTexture(code);
    if (kana >= 0) {
      // Hiragana kinds start at 2 because 1 marks an event; code 0x82A0 gives kind 3. The texture
      // belongs to the prepared set, so ownTexture stays false.
      it.kind = 2 + (code - kKanaFirst);
      it.texture = kana;
    } else {
      int slot = glyphSlot(code);
      if (slot >= 0 && !gGlyphs.slots.empty())
        it.texture = makeGlyphTexture(gGlyphs.slots.data() + (size_t)slot * gGlyphs.slotSize, it.width, it.height);
      it.ownTexture = it.texture >= 0;
    }
  }
  timeGlyph(it, sizedPixels > 0);
  gPage.items.push_back(it);
}

// Most tags pass a countdown of 1: revealPage takes off 16 before testing it, so the event acts on
// the first pass that reaches it. On a full page the event is dropped.
void addEvent(int code, int param, int countdown) {
  PageItem it;
  it.kind = 1;
  it.code = code;
  it.param = param;
  it.countdown = countdown;
  addItem(it);
}

// A parameter entry; 0 when the table is full (the tag is then dropped).
int addParam(int type, const std::string& name, int first, int second) {
  // Entry 0 is never handed out. It stays blank for events without parameters, whose param is 0,
  // and doubles as the failure result.
  if (gPage.paramCount >= kEventParamEntries - 1) return 0;
  int n = ++gPage.paramCount;
  gPage.params[n] = EventParam{type, first, second, name};
  return n;
}

// The ruby text precedes its base text, so it is placed at the current column, which does not
// move. An unset size counts as 10, which gives 10 * 4 / 5 = 8 pixels.
void rubyTag(const std::string& text) {
  int size = (gConfig.rubySize != 0 ? gConfig.rubySize : 10) * 4 / 5;
  int offset = gConfig.rubyOffset != 0 ? gConfig.rubyOffset : 7;
  // At column 0 the indent of the base text is still pending, so it is allowed for here to keep
  // the ruby above its text.
  int column = indentOn() && gPage.column == 0 ? 2 : gPage.column;
  int x0 = column * columnWidth() / 2 + gWindow.faceIndent;
  int y = gPage.line * lineHeight() - offset + 12;
  size_t i = 0;
  while (i < text.size()) {
    int code = 0;
    int len = nextCharacter(text, i, &code);
    if (len <= 0) break;
    // Ruby carries its base line, so a page that closes up moves it with its base text.
    if (code != 0x8140 && code != ' ') addGlyph(code, x0 + 5 * (int)i, y, gPage.line, size, 0);
    i += len;
  }
}

void tag(const std::string& body) {
  // Tag names are compared in capitals, and the argument is capitalised with them; colourTagValue
  // relies on that for its hex digits.
  std::string t = upperCaseText(body);
  if (!t.empty() && t[0] == '~') {
    rubyTag(t.substr(1));
    return;
  }
  size_t space = t.find(' ');
  std::string name = t.substr(0, space);
  std::string arg = space == std::string::npos ? "" : t.substr(space + 1);
  if (name == "U") {
    addEvent(arg == "CV" ? kEvWaitVoice : arg == "SE" ? kEvWaitSe : kEvWaitSound, 0, 1);
  } else if (name == "SEOFF") {
    addEvent(kEvSeOff, 0, 1);
  } else if (name == "W") {
    int n = numberOf(arg);
    // A quarter of the wait while skipping. The countdown loses 16 a pass: [W 100] lasts 7 passes,
    // [W 100] under skip 25, hence 2.
    if (gEngine.skipMode || gEngine.skipKeyHeld) n /= 4;
    addEvent(kEvWait, 0, n);
  } else if (name == "P") {
    addEvent(kEvPageBreak, 0, 1);
    // Text after the break is laid out from the top again, while the items before it stay in the
    // list; the origin moves only when the event is run.
    gPage.column = 0;
    gPage.line = 0;
    gPage.lineStart = true;
    gPage.speedOverride = 0;
  } else if (name == "=") {
    addEvent(kEvClick, 0, 1);
  } else if (name == "|") {
    addEvent(kEvStop, 0, 1);
  } else if (name == "S") {
    gPage.speedOverride = numberOf(arg);
  } else if (name == "E") {
    gPage.effect = numberOf(arg);
  } else if (name == "F") {
    gPage.largeSize = std::clamp(numberOf(arg), 0, 3);
  } else if (name == "C") {
    gPage.colour = colourTagValue(arg);
  } else {
    static const char* const kParamTags[] = {"CV", "SE", "MANP", "BG", "FACE", "SPR", "FLASH", "SHAKE", "NAME"};
    static const int kCodes[] = {kEvVoice, kEvSe, kEvManpu, kEvBackground, kEvFace, kEvSprite, kEvFlash, kEvShake, kEvName};
    for (int k = 0; k < 9; ++k) {
      if (name != kParamTags[k]) continue;
      // FLASH and SHAKE carry two numbers; the others a name and the numbers after it.
      const bool numbers = name == "FLASH" || name == "SHAKE";
      // The parameter type is the place in the table plus 1, so kParamTags and kCodes must keep
      // the same order.
      int p = numbers ? addParam(k + 1, "", fieldNumber(arg, 0), fieldNumber(arg, 1))
                      : addParam(k + 1, fieldText(arg, 0), fieldNumber(arg, 1), fieldNumber(arg, 2));
      if (p == 0) return;
      // These three take the whole argument as their name, not just its first field.
      if (name == "NAME" || name == "CV" || name == "SE") gPage.params[p].name = arg;
      addEvent(kCodes[k], p, 1);
      return;
    }
  }
}

// Skips to the "]" of a tag starting at i, double-byte aware; npos when there is none.
size_t tagEnd(const std::string& t, size_t i) {
  // The second byte of a Shift-JIS character can equal "]", so double-byte characters are stepped
  // over whole.
  for (size_t k = i + 1; k < t.size();) {
    if (t[k] == ']') return k;
    k += isSjisLeadByte((unsigned char)t[k]) && k + 1 < t.size() ? 2 : 1;
  }
  return std::string::npos;
}

// Inserts "\n" where the auto-wrap width is passed, before the nearest character that may
// start a line.
std::string autoWrap(const std::string& text) {
  // Widths are counted in half-width columns, two to a full-width character. With 20 characters a
  // line and the indent on, the count starts at 2 and 19 full-width characters reach the limit of
  // 40.
  const int limit = 2 * charsPerLine();
  const int start = 2 * (indentOn() ? 1 : 0);
  std::string out;
  std::vector<size_t> starts;  // offsets in out of the double-byte characters of this line
  int w = start;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '[') {
      // A tag takes no width; an unclosed "[" goes with the byte after it, as in the layout.
      size_t close = tagEnd(text, i);
      size_t n = close == std::string::npos ? std::min<size_t>(2, text.size() - i) : close + 1 - i;
      out.append(text, i, n);
      i += n;
      continue;
    }
    if (isLineBreak(text, i)) {
      out.append(text, i, 2);
      i += 2;
      w = start;
      starts.clear();
      continue;
    }
    int code = 0;
    int len = nextCharacter(text, i, &code);
    w += len == 2 ? 2 : 1;
    if (w > limit) {
      size_t at = out.size();
      if (len == 2 && noStartCharacter(code)) {
        // The offending character takes company down with it: the break goes before the nearest
        // earlier full-width character that may start a line. If the line has none, the break
        // stays directly before the current character.
        for (size_t k = starts.size(); k-- > 0;) {
          int c = ((unsigned char)out[starts[k]] << 8) | (unsigned char)out[starts[k] + 1];
          if (!noStartCharacter(c)) {
            at = starts[k];
            break;
          }
        }
      }
      out.insert(at, "\\n");
      // The characters moved down keep their width: a byte is a half-width column.
      std::vector<size_t> moved;
      // The new line already holds the current character and the ones moved down. With the indent
      // on and one full-width character moved, w is 2 + 2 + 2 = 6.
      w = start + (len == 2 ? 2 : 1);
      for (size_t k : starts)
        if (k >= at) moved.push_back(k + 2);
      for (size_t k = at + 2; k < out.size();) {
        if (out[k] == '[') {
          size_t close = tagEnd(out, k);
          k = close == std::string::npos ? k + 2 : close + 1;
          continue;
        }
        ++w;
        ++k;
      }
      // Offsets behind the break were shifted by the 2 bytes inserted, and those before it belong
      // to a finished line.
      starts = moved;
    }
    if (len == 2) starts.push_back(out.size());
    out.append(text, i, len);
    i += len;
  }
  return out;
}

// The next glyph character after position i (tags skipped); 0 at the end of the line.
int followingCode(const std::string& t, size_t i) {
  while (i < t.size()) {
    if (t[i] == '[') {
      size_t close = tagEnd(t, i);
      i = close == std::string::npos ? i + 2 : close + 1;
      continue;
    }
    if (isLineBreak(t, i)) return 0;
    int code = 0;
    nextCharacter(t, i, &code);
    return code;
  }
  return 0;
}

// The events at which completeTyping stops, so that a click does not run through text behind a
// wait.
bool waitEvent(int code) {
  return code == kEvWaitSound || code == kEvWaitVoice || code == kEvWaitSe || code == kEvManpu ||
         code == kEvWait || code == kEvClick;
}

// The effect of a scene event, now.
void applyEffect(const PageEffect& e) {
  const EventParam& p = e.param;
  switch (e.code) {
    case kEvManpu: startManpu(p.name, p.first, false); break;
    case kEvBackground: applyScriptFlow(showBackground(p.name, p.first == 0 ? 4 : p.first)); break;
    case kEvSprite:
      setSpriteSlot(p.first, p.name);
      applyScriptFlow(showSprites(p.second == 0 ? 4 : p.second));
      break;
    case kEvFace: applyScriptFlow(beginTransition(e.effect)); break;
    default: break;
  }
}

// A scene event acts now, or after the frame is drawn when the reveal reached it (later).
void sceneEffect(const PageEffect& e, bool later, bool startsTransition) {
  // finishMessage passes later as false and gets the change at once; revealPage passes true and
  // leaves it to applyPageEffects.
  if (!later) {
    applyEffect(e);
    return;
  }
  gPage.effects.push_back(e);
  if (startsTransition) gPage.effectsStartTransition = true;
}

// Runs an event; false when it must keep waiting. Scene events wait for the frame to be drawn
// when the reveal reached them (later).
bool act(PageItem& it, bool finishing, bool later) {
  // Events without parameters land on the blank entry 0.
  const EventParam& p = gPage.params[std::clamp(it.param, 0, kEventParamEntries - 1)];
  switch (it.code) {
    case kEvWaitSound:
      if (finishing) return true;
      // While the timer set by a voice runs, the channels are not asked: 1000 at 16 a call ends
      // the wait on the 63rd call. Without a timer, both voice and sound effects must have
      // stopped.
      if (gPage.voiceTimer > 0) {
        gPage.voiceTimer -= 16;
        return gPage.voiceTimer <= 0;
      }
      return !voicePlaying() && !sePlaying();
    case kEvWaitVoice: return finishing || !voicePlaying();
    case kEvWaitSe: return finishing || !sePlaying();
    case kEvSeOff: stopSe(); return true;
    case kEvVoice:
      if (gEngine.skipMode) return true;
      gPage.lastVoice = p.name;
      if (playVoice(p.name) == 0) gPage.voiceTimer = 1000;
      return true;
    case kEvSe: playSe(p.name); return true;
    case kEvManpu:
      // Started at once, not after the frame: the wait below reads the state the start sets.
      if (!it.started) applyEffect(PageEffect{kEvManpu, p, 0});
      it.started = true;  // the wait below may repeat
      return finishing || gEngine.objectScriptState == 0;
    case kEvBackground:
      sceneEffect(PageEffect{kEvBackground, p, 0}, later,
                  !p.name.empty() && transitionStarts(p.first == 0 ? 4 : p.first));
      return true;
    case kEvFace: {
      // The face is part of the window and shows in this frame; its transition waits.
      const int effect = p.first == 0 ? 4 : p.first;
      // A missing or zero effect number means 4. A negative one places the face without a
      // transition.
      if (placeFace(p.name) && effect >= 0) sceneEffect(PageEffect{kEvFace, p, effect}, later, transitionStarts(effect));
      return true;
    }
    case kEvSprite:
      sceneEffect(PageEffect{kEvSprite, p, 0}, later, transitionStarts(p.second == 0 ? 4 : p.second));
      return true;
    case kEvName:
      showName(p.name);
      voiceSpeakerName("");  // the tag's name was said with its line
      return true;
    case kEvPageBreak:
      // The item must be an element of gPage.items, since its index is taken from its address. The
      // next reveal pass starts behind the break.
      gPage.origin = (int)(&it - gPage.items.data()) + 1;
      showName("");
      return true;
    case kEvClick:
      if (finishing) {
        gPage.clickState = 0;
        return true;
      }
      // clickState goes 0 to 1 when the event is reached, 1 to 2 when completeTyping takes the
      // click, and back to 0 here. The event is run again each pass until then.
      if (gPage.clickState == 0) gPage.clickState = 1;
      if (gPage.clickState != 2) return false;
      gPage.clickState = 0;
      return true;
    default: return true;  // "|", FLASH, SHAKE
  }
}

void drawGlyph(const PageItem& it, int x, int y, int h, int opacity) {
  if (it.texture < 0) return;
  platSetBlendAlpha(opacity);
  // The texture holds brightness in equal red, green and blue, so the draw brightness tints it
  // with the text colour.
  platSetDrawBrightness(it.colour >> 16 & 255, it.colour >> 8 & 255, it.colour & 255);
  const int w = it.width, ht = it.height;
  // h is the countdown, from 255 down to 0. At 0 the glyph is drawn plainly at its exact size and
  // place, whatever its effect.
  switch (h <= 0 ? 0 : it.effect) {
    case 1: {
      int a = h * ht / 255;
      platDrawSub(x, y + a, 0, 0, w, ht - a, it.texture, true);
      break;
    }
    case 2: {
      int a = h * w / 255;
      platDrawSub(x, y, a, 0, w - a, ht, it.texture, true);
      break;
    }
    case 3:
    case 4:
    case 5:
    case 6: {
      // Effect 3 grows the glyph from nothing; 4, 5 and 6 shrink it from about two, three and four
      // times its size. For effect 5 at h = 255, grow is 2 * 255 + 255 = 765, three times 255.
      int grow = it.effect == 3 ? 255 - h : (it.effect - 3) * h + 255;
      int hw = grow * w / 255 / 2, hh = grow * ht / 255 / 2;
      int cx = x + w / 2, cy = y + ht / 2;
      if (hw > 0 && hh > 0) platDrawStretched(cx - hw, cy - hh, cx + hw, cy + hh, it.texture, true);
      break;
    }
    default: platDrawTexture(x, y, it.texture, true); break;
  }
}

}  // namespace

// Each hex digit is multiplied by 16, so "F80" gives 240, 128, 0. A missing or invalid digit,
// lower case included, gives 255, so an empty argument means white.
int colourTagValue(const std::string& arg) {
  int rgb[3] = {255, 255, 255};
  for (int k = 0; k < 3 && k < (int)arg.size(); ++k) {
    char c = arg[k];
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    rgb[k] = d < 0 ? 255 : d * 16;
  }
  return rgb[0] << 16 | rgb[1] << 8 | rgb[2];
}

bool noStartCharacter(int code) {
  for (int c : kNoStart)
    if (c == code) return true;
  return false;
}

TextSpeedChoices gTextSpeedChoices, gAutoSpeedChoices;

namespace {

int speedOf(const TextSpeedChoices& choices, int setting) {
  // With a table of choices the setting is an index, held inside the table: 3 choices and setting
  // 7 give speed[2]. Without one the setting is itself the speed, 0 to 255.
  if (choices.count > 0) return choices.speed[std::clamp(setting, 0, std::min(choices.count, 5) - 1)];
  return std::clamp(setting, 0, 255);
}

}  // namespace

int textSpeed() { return speedOf(gTextSpeedChoices, settingVar(kSetTextSpeed)); }
int autoSpeedSetting() { return speedOf(gAutoSpeedChoices, settingVar(kSetAutoSpeed)); }

bool messageTyping() { return gPage.busy; }

// A click at a waiting [=] only releases that wait. Otherwise the text up to the first unfinished
// wait is shown, and events that do not wait are passed over for the next revealPage to run.
void completeTyping() {
  if (gPage.clickState == 1) {
    gPage.clickState = 2;
    return;
  }
  for (size_t i = (size_t)gPage.origin; i < gPage.items.size(); ++i) {
    PageItem& it = gPage.items[i];
    if (it.kind == 1) {
      if (!it.done && waitEvent(it.code)) break;
      continue;
    }
    it.countdown = 0;
  }
}

void finishMessage() {
  for (size_t i = (size_t)gPage.origin; i < gPage.items.size(); ++i) {
    PageItem& it = gPage.items[i];
    if (it.kind == 1) {
      if (it.done) continue;
      // Finishing makes waits pass at once, and scene changes act now instead of after the frame.
      // Events already done are skipped, so no sound or scene change is run twice.
      act(it, true, false);
      it.done = true;
      it.countdown = 0;
    } else {
      it.countdown = 0;
    }
  }
  gPage.clickState = 0;
  gPage.busy = false;
}

// Takes the smallest remaining countdown off every pending glyph before the first event: 299, 343,
// 387 become 0, 44, 88. The spacing between the glyphs is kept.
void shortenCharacterDelay() {
  int least = 0;
  for (size_t i = (size_t)gPage.origin; i < gPage.items.size(); ++i) {
    const PageItem& it = gPage.items[i];
    if (it.kind == 1) break;
    if (it.countdown > 0 && (least == 0 || it.countdown < least)) least = it.countdown;
  }
  if (least == 0) return;
  for (size_t i = (size_t)gPage.origin; i < gPage.items.size(); ++i) {
    PageItem& it = gPage.items[i];
    if (it.kind == 1) break;
    if (it.countdown > 0) it.countdown -= least;
  }
}

void endAppearEffects() {
  for (size_t i = (size_t)gPage.origin; i < gPage.items.size(); ++i) {
    PageItem& it = gPage.items[i];
    if (it.kind == 1) break;
    // Only glyphs that have begun to appear are completed; those at 256 or more are still
    // invisible and keep their delay.
    if (it.countdown > 0 && it.countdown < 256) it.countdown = 0;
  }
}

std::string substituteNames(const std::string& text) {
  std::string out = text;
  for (int k = 0; k < 4; ++k) {
    const char full[] = {(char)0x81, (char)0x90, (char)0x82, (char)(0x4F + k), 0};  // "＄" + "０".."３"
    const char half[] = {'$', (char)('0' + k), 0};
    for (const char* pattern : {full, half}) {
      std::string p = pattern;
      size_t at = 0;
      while ((at = out.find(p, at)) != std::string::npos) {
        out.replace(at, p.size(), gConfig.names[k]);
        // The search goes on behind the inserted name, so a name containing its own placeholder
        // cannot loop forever. An empty name simply removes the placeholder.
        at += gConfig.names[k].size();
      }
    }
  }
  return out;
}

void setTextColour(int colour) { gPage.lineColour = colour; }

void addMessageLine(const std::string& text) {
  // An empty list marks the first line of a page, so this test must come before the line is added.
  if (gPage.lines.empty() && sysVar(kSysWindowShown) == 0) showWindowNow();
  // The line is kept as given, tags included and without automatic breaks; clearPage makes the
  // backlog text from it.
  gPage.lines.push_back(text);
  layoutMessageLine(text);
  voiceMessageLine(text);
}

void layoutMessageLine(const std::string& input) {
  const std::string text = gConfig.values[kCfgAutoWrap] == 1 ? autoWrap(input) : input;
  const int n = charsPerLine(), cw = columnWidth(), lh = lineHeight(), f = gGlyphs.font.size;
  // A [C] colour lasts to the end of its line, while [E] and [F] stay in force until the page is
  // cleared.
  gPage.colour = gPage.lineColour;
  int length = 0;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = (unsigned char)text[i];
    if (c == '[') {
      size_t close = tagEnd(text, i);
      if (close == std::string::npos) {
        // An unclosed bracket goes with the byte after it.
        i += 2;
        continue;
      }
      tag(text.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    if (isLineBreak(text, i)) {
      nextLine();
      i += 2;
      continue;
    }
    int code = 0;
    int len = nextCharacter(text, i, &code);
    if (len <= 0) break;
    // Control bytes take neither a glyph nor a column.
    if (len == 1 && c < 32) {
      i += 1;
      continue;
    }
    const bool last = followingCode(text, i + len) == 0;
    // A closing mark at the very end may hang one full-width character past the margin instead of
    // starting a line alone.
    const int hang = last && noStartCharacter(code) ? 2 : 0;
    // The character about to take the last full-width place moves down early when the next one may
    // not start a line, so the two stay together. With 20 characters a line this is tested at
    // column 38.
    if (i + len + 3 <= text.size() && gPage.column == 2 * n - 2 && !noStartCharacter(code) &&
        noStartCharacter(followingCode(text, i + len)))
      nextLine();
    if (gPage.column >= 2 * n + hang) {
      nextLine();
      if (indentOn()) gPage.column = 2;
    }
    if (gPage.lineStart && indentOn()) gPage.column = openingBracket(code) ? 0 : 2;
    gPage.lineStart = false;
    int x = gPage.column * cw / 2 + gWindow.faceIndent;
    int y = gPage.line * lh + 12;
    // Only a glyph past the last line fills the page; a page of exactly M lines stays as laid out.
    if (gPage.line >= linesPerPage()) gPage.pageFull = 1;
    // Extra half-width columns of a large character. A full-width one at size 2 advances 2 + 2 = 4
    // columns, matching its doubled pixel size; at size 3 it advances 6.
    static const int kExtra[4] = {0, 1, 2, 4};
    switch (gPage.largeSize) {
      case 1: addGlyph(code, x, y - 2 * f / 3, gPage.line, 5 * f / 3, 1); break;
      case 2: addGlyph(code, x, y - 3 * f / 2, gPage.line, 2 * f, 2); break;
      case 3: addGlyph(code, x, y - 5 * f / 2, gPage.line, 3 * f, 3); break;
      default: addGlyph(code, x, y, gPage.line, 0, 0); break;
    }
    gPage.column += len + kExtra[gPage.largeSize];
    length += len;
    i += len;
  }
  // With this setting lengths only add up until startAutoDelayForShownText uses them; otherwise
  // each line sets the countdown itself. The length is in bytes, two to a full-width character.
  if (gConfig.values[kCfgAutoTiming] != 0) gPage.autoTotal += length;
  else if (gPage.autoSpeed > 0) gEngine.autoCountdown = (length / 15 + 5) * (gPage.autoSpeed + 1);
  nextLine();
  if (indentOn()) gPage.column = 2;
  setSysVar(kSysTextEndX, 0);
  setSysVar(kSysTextEndY, gPage.line * lh + 12);
}

void revealPage() {
  bool busy = false;
  int step = -1;
  size_t i = (size_t)gPage.origin;
  gPage.revealFrom = gPage.origin;
  // Items behind an event that holds are not counted down at all, and revealTo stops at that
  // event, so drawPage leaves them out.
  for (; i < gPage.items.size(); ++i) {
    PageItem& it = gPage.items[i];
    if (it.kind == 1) {
      if (it.done) continue;
      // An event waits until the glyph directly before it is fully shown.
      if (i > (size_t)gPage.origin && gPage.items[i - 1].kind != 1 && gPage.items[i - 1].countdown > 0) {
        busy = true;
        break;
      }
      if (it.countdown >= 0) it.countdown -= 16;
      if (it.countdown >= 0) {
        busy = true;
        break;
      }
      if (!act(it, false, true)) {
        // Keeps the countdown at 1, so the next pass takes it below zero and tries the event
        // again.
        it.countdown = 1;
        busy = true;
        break;
      }
      it.done = true;
      it.countdown = 0;
      continue;
    }
    // Glyphs share one step, so their spacing survives the countdown. The first glyph supplies it,
    // and one left between 201 and 255 hands its own step to those behind it.
    if (step < 0) step = it.step != 0 ? it.step : 100;
    if (it.countdown > 0) it.countdown -= step;
    if (it.countdown < 0) it.countdown = 0;
    const int h = it.countdown;
    if (h >= 256) {
      busy = true;
      continue;
    }
    if (h > 0) busy = true;
    if (h > 200) step = it.step;
  }
  gPage.revealTo = (int)i;
  gPage.busy = busy;
}

void remakePageTextures() {
  for (PageItem& it : gPage.items) {
    if (it.kind == 1) continue;
    if (it.kind >= 2) {
      // Only looks the handle up, so the prepared hiragana textures must be made anew before this
      // runs.
      it.texture = kanaTexture(it.code);
      continue;
    }
    if (!it.ownTexture) continue;
    // The old handle went with the loss: forgotten, not freed.
    it.texture = -1;
    it.ownTexture = false;
    // The size alone tells the kinds apart: an atlas cell is F + 12 by F + 22, a sized one s + 12
    // by s + 20, so both sides cannot match. For s = F = 24 they are 36 x 46 and 36 x 44.
    if (it.width != gGlyphs.cellWidth || it.height != gGlyphs.cellHeight) {
      // A sized glyph (large or ruby): its cell is (s + 12) x (s + 20).
      if (renderGlyph(it.code, it.width - 12) == 0)
        it.texture = makeGlyphTexture(gGlyphs.sized.data(), gGlyphs.sizedWidth, gGlyphs.sizedHeight);
    } else {
      int slot = glyphSlot(it.code);
      if (slot >= 0 && !gGlyphs.slots.empty())
        it.texture = makeGlyphTexture(gGlyphs.slots.data() + (size_t)slot * gGlyphs.slotSize, it.width, it.height);
    }
    it.ownTexture = it.texture >= 0;
  }
}

int pageItemDrawY(const PageItem& it) {
  // A full page closes its lines up to a pitch of LH - 8 from y = 4, line 0 staying inside the
  // window; each item keeps its place on its line (ruby above, large glyphs raised).
  if (!gPage.pageFull || it.line < 0) return it.y;
  const int lh = lineHeight();
  return it.y + it.line * (lh - 8) + 4 - (it.line * lh + 12);
}

void drawPage(int opacity) {
  const int baseX = sysVar(kSysWindowX) + sysVar(kSysTextOriginX),
            baseY = sysVar(kSysWindowY) + sysVar(kSysTextOriginY);
  // The glyphs the reveal reached, from where the page stood when it began (a page break on
  // the way moves the origin past glyphs this frame still shows).
  const size_t to = std::min((size_t)std::max(gPage.revealTo, 0), gPage.items.size());
  for (size_t i = (size_t)std::max(gPage.revealFrom, 0); i < to; ++i) {
    const PageItem& it = gPage.items[i];
    if (it.kind == 1) continue;
    const int h = it.countdown;
    if (h >= 256) continue;
    int y = pageItemDrawY(it);
    // The fade is scaled by the opacity of the page: h = 51 gives 204 at full opacity, and 102 at
    // opacity 128.
    drawGlyph(it, baseX + it.x, baseY + y, h, (255 - h) * opacity / 255);
  }
  // Blend and brightness are drawing state that outlasts this call, so later drawing gets the
  // neutral values back.
  platSetBlendAlpha(255);
  platSetDrawBrightness(255, 255, 255);
}

void applyPageEffects() {
  if (gPage.effects.empty()) return;
  std::vector<PageEffect> effects;
  // The queue is emptied before anything runs, so effects added meanwhile wait for the next call
  // and the loop's own list stays unchanged.
  effects.swap(gPage.effects);
  gPage.effectsStartTransition = false;
  for (const PageEffect& e : effects) applyEffect(e);
}

bool pageEffectsStartTransition() { return gPage.effectsStartTransition; }

// The background as the backlog keeps it: its name, with the zoom it is headed for when zoomed.
static std::string backgroundState() {
  const BackgroundLayer& b = gBackground;
  if (b.mode != 2) return b.name;
  const bool moving = b.framesLeft > 0;
  char zoom[64];
  // The layer keeps these values in 256ths: zoom 38400, x 81920 and y 61440 add ",150,320,240" to
  // the name.
  std::snprintf(zoom, sizeof zoom, ",%d,%d,%d", (moving ? b.targetZoom : b.zoom) / 256,
                (moving ? b.targetX : b.centreX) / 256, (moving ? b.targetY : b.centreY) / 256);
  return b.name + zoom;
}

// The sprite slots as the backlog keeps them: their names, then the line of the last SPR.
static std::string spriteState() {
  const SpriteLayer& l = gSpriteLayer;
  if (l.count <= 0) return "";
  std::string s;
  for (int k = 0; k < l.count && k < 5; ++k) s += l.records[k].name + ",";
  return s + std::to_string(gLastSpriteLine);
}

void clearPage() {
  voicePageCleared();
  for (PageItem& it : gPage.items) freeItem(it);
  gPage.items.clear();
  for (EventParam& p : gPage.params) p = EventParam{};
  gPage.paramCount = 0;
  gPage.origin = 0;
  gPage.revealFrom = gPage.revealTo = 0;
  gPage.column = 0;
  gPage.line = 0;
  gPage.lineStart = true;
  gPage.speedOverride = 0;
  gPage.effect = 0;
  gPage.largeSize = 0;
  gPage.pageFull = 0;
  gPage.clickState = 0;
  gPage.busy = false;
  // A new page starts at 255, so its first glyph fades in; at full speed or under skip it starts
  // at 0 and text shows at once.
  gPage.revealTotal = textSpeed() >= 255 || gEngine.skipMode ? 0 : 255;

  if (sysVar(kSysPlayMode) != 0 && gEngine.gameMode != 4) {
    std::string text;
    for (const std::string& l : gPage.lines) {
      if (l.empty()) continue;
      if (!text.empty()) text += "\n";
      text += l;
    }
    std::string voices = gPage.voices;
    size_t at;
    // Voice names in the text join those from setPageVoice. Removing a tag that had a line to
    // itself leaves an empty line, which is closed up afterwards.
    while ((at = text.find("[cv ")) != std::string::npos) {
      size_t close = text.find(']', at);
      std::string arg = text.substr(at + 4, close == std::string::npos ? std::string::npos : close - at - 4);
      if (!voices.empty()) voices += ",";
      voices += arg;
      text.erase(at, close == std::string::npos ? std::string::npos : close + 1 - at);
    }
    while ((at = text.find("\n\n")) != std::string::npos) text.erase(at, 1);
    std::string plain;
    for (size_t i = 0; i < text.size();) {
      if (isLineBreak(text, i)) {
        i += 2;
      } else if (text[i] == '[') {
        size_t close = text.find(']', i);
        i = close == std::string::npos ? text.size() : close + 1;
      } else {
        size_t len = isSjisLeadByte((unsigned char)text[i]) && i + 1 < text.size() ? 2 : 1;
        plain.append(text, i, len);
        i += len;
      }
    }
    // Recorded before the lines, speaker and voices are emptied below. A page of nothing but tags
    // leaves no entry.
    if (!plain.empty()) recordMessage(plain, backgroundState(), spriteState(), gPage.speaker + "," + voices);
  }
  gPage.lines.clear();
  gPage.speaker.clear();
  gPage.voices.clear();
  if (gWindow.plateState == 1) {
    if (gConfig.values[kCfgNamePlateStyle] == 0 && sysVar(kSysNameGoesWithPage) != 1)
      gWindow.plateState = 2;
    else showName("");
  }
}

void startAutoDelayForShownText() { startAutoDelay(gPage.autoTotal); }

void startAutoDelay(int characters) {
  // 30 bytes at autoSpeed 20 give (2 + 5) * 21 = 147. An autoSpeed of 0 leaves the countdown
  // untouched.
  if (gPage.autoSpeed > 0) gEngine.autoCountdown = (characters / 15 + 5) * (gPage.autoSpeed + 1);
}

// clearPage does not touch this total, so it runs on over several pages until it is reset here.
void resetShownCharacters() { gPage.autoTotal = 0; }

void setPageVoice(const std::string& name) {
  gPage.lastVoice = name;
  if (!gPage.voices.empty()) gPage.voices += ",";
  gPage.voices += name;
}

int prepareMessageText() {
  // The page is emptied even when this fails, because its items may still hold the former hiragana
  // handles.
  int r = makeKanaTextures();
  resetMessagePage();
  return r;
}

void resetMessagePage() {
  resetSpokenState();
  // The textures are freed first, since the assignment below drops the handles. Unlike clearPage
  // this records nothing, and it also resets fields such as lineColour and autoSpeed.
  for (PageItem& it : gPage.items) freeItem(it);
  gPage = MessagePage{};
}
