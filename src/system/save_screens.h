// The save and load screen (system screen 5): pages of slots with their labels and thumbnails,
// page tabs, the save and load views, delete, copy and move; quick save, quick load and the
// automatic save. Core's input opens it and hands it the pointer; the frame driver draws it.
#pragma once

#include <string>

#include "base/focus_rect.h"
#include "system/save_data.h"

// Layout of the screen from the configuration: slots per page (columns x rows, 2 x 5 when 0),
// pages (10 when 0), slots that exist (at most 200).
int slotsPerPage();
int pageCount();
int slotTotal();
// The quick-save and auto-save pages, 0-based; -1 when none is configured.
int quickSavePage();
int autoSavePage();
// Whether a page (0-based) is the quick-save or the auto-save page.
bool specialPage(int page);
// Top-left of slot position i on a page, in both slot orders.
void slotPosition(int i, int* x, int* y);

struct SaveScreen {
  std::string labels[kSlotCount];
  bool used[kSlotCount] = {};
  int page = 0;
  int lastSavePage = 0, lastLoadPage = 0;
  bool pagesRemembered = false;   // the pages were read from the settings in this run
  int latest = 0;                 // "LATEST_SAVE", 0 none
  int view = 1;                   // 1 save, 0 load
  int mode = 0;                   // 0 normal, 1 delete, 2/3 copy/move source, 4/5 their target
  int source = 0;                 // slot chosen in modes 4 and 5
  int hover = 0;                  // 0, 1..20 tab, 21..28 buttons, 100 + i slot position
  int clicked = 0;                // slot a confirmation is about
  bool quickSaveLock = false;
  bool open = false;
  // Textures of the view (-1 when missing).
  int base = -1, two = -1, on = -1, frame = -1, frameHover = -1, latestMark = -1;
  int preview = -1, previewTexture = -1;   // W x H picture of the hovered slot's thumbnail
  int slotPictures[kSlotCount], slotTextures[kSlotCount];
  int positions = 0;                       // slot images made
};

extern SaveScreen gSaveScreen;

// Opens the screen: view 1 save, 0 load; quiet opens without a transition. 0 opened, 1 refused
// (saving while S0 is not 0, another system screen, a full-screen picture animation).
int openSaveScreen(int view, bool quiet = false);
// Pointer moved: the hover code, the preview, system sound 4 on a new control.
void saveScreenHover();
// A press (bit 0 left, bit 1 right): pages, views, modes, slots, closing.
void saveScreenClick(int bits);
// The tabs, slots and buttons the pointer can press, for the keyboard and pad focus.
void saveScreenFocusRects(FocusRects& out);
// After the yes button of a confirmation of kind 4, 5, 7 or 9.
void saveScreenConfirmed(int kind);
// Draws the screen (drawing only: no state changes).
void saveScreenDraw();
// Closes the screen with its sound and transition, releasing its pictures.
void closeSaveScreen();
// Quick save: 0 saved, 1 refused (S0 not 0, the lock, no quick-save page, a failed write).
int quickSave();
// Loads the newest quick save; 0 loaded.
int quickLoad();
// The automatic save when choices appear: on the auto-save page's first slot.
void autoSave();
// The quick-save lock, set by the window-menu refresh while "セーブ" is disabled.
void setQuickSaveLock(bool locked);
// A slot was written: its label goes to the screen's cache.
void noteSlotSaved(int n, const std::string& label);
// The latest save: remembered and written to "LATEST_SAVE" / "LATEST_SAVE_PAGE".
void setLatestSave(int n, int page);
// Reads the label of slot n from the first 256 bytes of its file ("" when missing).
std::string readSlotLabel(int n);
// Reads the thumbnail of slot n into a W x H picture, alpha 255; cleared for none.
void readSlotThumbnail(int n, int picture);
// The title of a label split into its lines: at "\N" or at the wrap width, at most ten.
std::vector<std::string> splitSaveTitle(const std::string& title, int wrap);
// Forgets the screen's state (between in-process runs).
void resetSaveScreen();
