// The engine's global state record: modes, timing and input, shared by every subsystem.
#pragma once

#include <cstdint>

struct EngineState {
  // Modes (frame driver)
  int gameMode = 0;              // 0 halted, 1 script, 2/3 choice, 4 battle, 5 viewer, 7 roll, 9 tree
  int systemScreen = 0;          // 0 none, 1 window hidden, 2/3 backlog, 4 config, 5 save/load, 7 panic
  int previousSystemScreen = 0;
  int waitState = 0;             // 0 running, 1 message click, 2 page, 3..5 sound, 6 held, 7 animation
  int waitTimer = 0;             // ms of the script's sleep, 0 off
  int movieState = 0;
  int objectScriptState = 0;     // 1 object script holds the script, 2 it waits for a click
  int scriptRepeat = 0;
  int scriptYield = 0;
  int panelKind = 0;             // open confirmation panel, 0 none
  int sideMenuState = 0;         // 3 = open and takes all input
  int quitRequested = 0;
  int playerDataLoaded = 0;      // 1 once start-up read the system file: only then may the exit write it

  // Timing (main loop)
  int32_t frameStart = 0;
  int32_t frameCounter = 0;
  int32_t framesBehind = 0;
  int timingMode = 0;
  int refreshRate = 60;
  int desktopWidth = 0, desktopHeight = 0;
  double windowScale = 1.0;
  int instanceMutex = -1;
  int screenWidth = 640, screenHeight = 480;

  // Input
  uint8_t windowActive = 1;
  int mouseRawX = 0, mouseRawY = 0;
  int mouseX = 0, mouseY = 0;
  int mouseButtons = 0;
  int wheelDelta = 0;
  int shiftHeld = 0, ctrlHeld = 0;
  uint8_t keyTables[2][256] = {};
  int currentKeyTable = 0;       // index of this frame step's table
  int standardSizeItemShown = 0;

  // Skip and auto (their behaviour belongs to the text window)
  int skipMode = 0;
  int skipRequest = 0;
  int skipKeyHeld = 0;           // skip was turned on by holding Ctrl
  int autoMode = 0;
  int autoCountdown = 0;

  // Input step bookkeeping for the modal loops: dropped files and the script-switching menu
  // items are left for the next full frame step.
  int modalInput = 0;

  // Counters shown in the state dump, so tests can see input reach its handlers.
  int pressCount = 0;
  int keyDownCount = 0;
};

extern EngineState gEngine;

// How the script loop goes on after a command that may change the screen: as it would, ending
// its frame (yield), or running the next command at once (repeat).
enum class ScriptFlow { Unchanged, Yield, Repeat };

// Resets the record to its state before start-up (used between in-process runs).
void resetEngineState();
// Writes a command's flow into scriptYield and scriptRepeat; Unchanged leaves them.
void applyScriptFlow(ScriptFlow flow);
