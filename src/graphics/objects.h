// Manpu and object scripts: small animations on the five standard sprite slots, each a program of
// a tiny machine compiled from the definition script "_object" (or "_manpu"). The compiler is
// manpu_compiler, the machine manpu_machine.cpp, the drawing manpu_draw.cpp; the definition
// reading and the slots' lifecycle are objects.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kManpuSlotCount = 5;
constexpr int kManpuFrameLimit = 255;
constexpr int kManpuCodeLimit = 1000;
constexpr int kManpuTableCount = 10;
constexpr int kManpuTableLimit = 200;
constexpr int kManpuRegisterCount = 10;
constexpr int kManpuSubPictureCount = 10;
constexpr int kManpuSoundLimit = 10;

// One frame: its picture and texture (owned), or only its name while it is loaded on demand.
// A frame of "GRA_S:" is cell `cell` of the picture cut into columns x rows.
struct ManpuFrame {
  std::string name;
  int cell = -1, columns = 1, rows = 1;
  int picture = -1, texture = -1;
  int width = 0, height = 0;  // known once decoded; kept when an on-demand frame is released
};

struct ManpuTable {
  int values[kManpuTableLimit] = {};
  int length = 0, position = 0, restart = 0;
};

struct ManpuSubPicture {
  int frame = 0;  // 1-based, 0 hidden
  int x = 0, y = 0, opacity = 255, zoom = 1000, turn = 0;
};

struct ManpuSlot {
  int state = 0;             // 0 idle, 1 running, 2 halted (shown, no longer runs)
  std::string name;          // the manpu whose frames the slot holds (not a CONT one); the same-name rule
  std::string lastStarted;   // the manpu started last, CONT ones included
  std::string chain;         // started in this slot when this one ends

  std::vector<ManpuFrame> frames;  // at most kManpuFrameLimit

  // Options
  int layer = 1;             // 0 before the sprites, 1 after them
  int anchorX = 0, anchorY = 0;
  bool corner = false;       // ABS2: sub-pictures by their top-left corner, no anchor
  bool onDemand = false;     // OFF_MEM: a frame is decoded only while shown
  int loadedFrame = 0;       // the frame decoded on demand, 0 none

  // Registers
  int frame = 0;             // 1-based, 0 none
  int x = 0, y = 0;
  int opacity = 255;
  int turn = 0, turnY = 0, turnX = 0;  // 0..255 = one full turn
  int zoom = 1000;           // per mille
  int distance = 1000;       // perspective distance D
  int wait = 0, defaultWait = 2;

  // Program
  uint8_t code[kManpuCodeLimit] = {};
  int pc = 0, codeLength = 0;
  int loopCount[2] = {0, 0}, loopStart[2] = {0, 0};

  ManpuTable tables[kManpuTableCount];
  int registers[kManpuRegisterCount] = {};
  ManpuSubPicture subs[kManpuSubPictureCount];
  std::string sounds[kManpuSoundLimit];
  int soundCount = 0;

  bool holds = false;        // DEVOTE or CLICK: this slot set objectScriptState
  bool jitter = false;       // this slot started the background jitter
};

extern ManpuSlot gManpus[kManpuSlotCount];

// The definition lines ("_object", else "_manpu"), read once at start-up.
void setManpuDefinitions(const std::vector<std::string>& lines);

// Starts the manpu named in a slot 0..4 (MANPU, OBJECT, the MANP tag, SYNC, a sprite's "@" name).
// An empty name stops the slot; the name the slot holds changes nothing; an unknown name changes
// nothing. With catchUp, while the script is held (objectScriptState), the program runs at once
// until it lets the script go (at most 1000 instructions).
void startManpu(const std::string& name, int slot, bool catchUp);
// Stops a slot (frames released, back to its defaults), or every slot for -1.
void stopManpu(int slot);
// Stops every slot (resetToScriptMode, and loading a save before its manpu come back).
void clearObjects();
// The per-frame step: 1 + framesBehind passes over the slots.
void stepManpus();
// A click while a manpu holds the script with CLICK: passes run until it lets go (at most 1000).
void fastForwardManpus();
// Draws the slots of a layer (0 before the sprites, 1 after them) at the scene offset (the
// shake's dx, dy; the screen offset is added here). Draws only; stepManpus and startManpu
// decode what an on-demand frame needs.
void drawManpus(int layer, int dx, int dy);
// Makes the frames' textures again from their pictures, for a slot or -1 for all.
void remakeManpuTextures(int slot);
// Grows whenever a slot changes what it may draw (a start, a stop, an instruction run).
uint32_t manpuChangeCount();

// What a saved game keeps of a slot: the manpu started last (row 21) and the one whose frames
// the slot holds (row 22; they differ while a CONT manpu runs on another's frames).
void manpuSaveNames(int slot, std::string* lastStarted, std::string* framesOf);
// Brings the slots of a loaded game back from those names: stops every slot, then for each slot
// whose last-started name is set starts the frames' manpu when it differs, then the last one,
// both with catch-up.
void restoreManpus(const std::string lastStarted[kManpuSlotCount], const std::string framesOf[kManpuSlotCount]);
