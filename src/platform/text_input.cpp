// The name-entry text field: typed text (IME included) comes in as UTF-8 from the backend.
#include "platform/internal.h"

// Keeps the text fields in gPlat.textInputs, where a handle is a slot's index, and feeds typed
// text and keys to the one active field. A caller creates a field, activates it, polls its state
// and reads the text. State 0 is editing, 1 accepted and 2 cancelled, and input is taken only in
// state 0. Text is held as code points, so the limit and the cursor do not count bytes. A handle
// out of range or freed finds no field.
static TextInputField* field(int handle) {
  if (handle < 0 || handle >= (int)gPlat.textInputs.size() || !gPlat.textInputs[handle].used)
    return nullptr;
  return &gPlat.textInputs[handle];
}

std::u32string utf8ToCodepoints(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = (unsigned char)s[i];
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // A byte that cannot start a character, or a sequence cut off by the end of the string, is
    // passed over one byte at a time.
    if (len == 0 || i + len > s.size()) { ++i; continue; }
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    // Each further byte adds six bits: E3 81 82 starts as 3, becomes 0xC1, then 0x3042.
    for (int k = 1; k < len; ++k) cp = (cp << 6) | ((unsigned char)s[i + k] & 0x3F);
    out += cp;
    i += len;
  }
  return out;
}

std::string codepointsToUtf8(const std::u32string& s) {
  std::string out;
  for (char32_t cp : s) {
    if (cp < 0x80) out += (char)cp;
    else if (cp < 0x800) { out += (char)(0xC0 | (cp >> 6)); out += (char)(0x80 | (cp & 0x3F)); }
    else if (cp < 0x10000) {
      out += (char)(0xE0 | (cp >> 12));
      out += (char)(0x80 | ((cp >> 6) & 0x3F));
      out += (char)(0x80 | (cp & 0x3F));
    } else {
      out += (char)(0xF0 | (cp >> 18));
      out += (char)(0x80 | ((cp >> 12) & 0x3F));
      out += (char)(0x80 | ((cp >> 6) & 0x3F));
      out += (char)(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

int platTextInputCreate(int maxChars, bool cancellable) {
  TextInputField f;
  f.used = true;
  f.maxChars = maxChars > 0 ? maxChars : 12;
  f.cancellable = cancellable;
  // Freed slots are reused and none is erased, so other handles stay valid, but a deleted handle
  // may later mean a new field.
  for (size_t i = 0; i < gPlat.textInputs.size(); ++i)
    if (!gPlat.textInputs[i].used) {
      gPlat.textInputs[i] = f;
      return (int)i;
    }
  gPlat.textInputs.push_back(f);
  return (int)gPlat.textInputs.size() - 1;
}

void platTextInputActivate(int handle) {
  TextInputField* f = field(handle);
  if (!f) return;
  // Reopens a field that was accepted or cancelled; its text and cursor stay as they were.
  f->state = 0;
  gPlat.activeTextInput = handle;
  if (gPlat.started) gBackend->setTextInput(true);
}

int platTextInputState(int handle) {
  TextInputField* f = field(handle);
  return f ? f->state : -1;
}

std::string platTextInputText(int handle) {
  TextInputField* f = field(handle);
  return f ? platUtf8ToCp932(codepointsToUtf8(f->text)) : std::string();
}

void platTextInputSetText(int handle, const std::string& textCp932) {
  TextInputField* f = field(handle);
  if (!f) return;
  f->text = utf8ToCodepoints(platCp932ToUtf8(textCp932));
  if ((int)f->text.size() > f->maxChars) f->text.resize(f->maxChars);
  f->cursor = (int)f->text.size();
}

int platTextInputCursor(int handle) {
  TextInputField* f = field(handle);
  return f ? f->cursor : 0;
}

void platTextInputDelete(int handle) {
  TextInputField* f = field(handle);
  if (!f) return;
  f->used = false;
  // Deleting some other field must not end typing in the active one.
  if (gPlat.activeTextInput == handle) {
    gPlat.activeTextInput = -1;
    if (gPlat.started) gBackend->setTextInput(false);
  }
}

void textInputType(const std::string& utf8) {
  TextInputField* f = field(gPlat.activeTextInput);
  if (!f || f->state != 0) return;
  for (char32_t cp : utf8ToCodepoints(utf8)) {
    if (cp < 0x20 || (int)f->text.size() >= f->maxChars) continue;
    // Only characters that Shift-JIS can hold are taken, so the name survives the round trip.
    std::string one = platUtf8ToCp932(codepointsToUtf8(std::u32string(1, cp)));
    // "?" is read as the converter's substitute for a character it cannot hold, so it is accepted
    // only when "?" itself was typed.
    if (one.empty() || (one == "?" && cp != U'?')) continue;
    f->text.insert(f->text.begin() + f->cursor, cp);
    ++f->cursor;
  }
}

void textInputKey(int code) {
  TextInputField* f = field(gPlat.activeTextInput);
  if (!f || f->state != 0) return;
  switch (code) {
    case KEY_RETURN:
    // The field stays the active one, but takes no more input until platTextInputActivate sets the
    // state back to 0.
    case KEY_NUMPADENTER: f->state = 1; break;
    case KEY_ESCAPE: if (f->cancellable) f->state = 2; break;
    case KEY_BACK:
      // The cursor lies between characters, from 0 to the text's size: Backspace takes the one
      // before it and steps back, Delete takes the one after it and stays.
      if (f->cursor > 0) { f->text.erase(f->text.begin() + f->cursor - 1); --f->cursor; }
      break;
    case KEY_DELETE:
      if (f->cursor < (int)f->text.size()) f->text.erase(f->text.begin() + f->cursor);
      break;
    case KEY_LEFT: if (f->cursor > 0) --f->cursor; break;
    case KEY_RIGHT: if (f->cursor < (int)f->text.size()) ++f->cursor; break;
    case KEY_HOME: f->cursor = 0; break;
    case KEY_END: f->cursor = (int)f->text.size(); break;
    default: break;
  }
}
