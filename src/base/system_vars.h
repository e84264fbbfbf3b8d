// Numbers of the system variables (the S bank) that the engine itself reads or writes. Scripts
// see the same numbers (S8 is kSysSkipMode), so a number never changes.
#pragma once

// ---- game state and menus ---------------------------------------------------------------------
constexpr int kSysSaveControl = 0;       // which of save, load and config the menus offer
constexpr int kSysPlayMode = 1;          // 1 playing a game, 2 a recollection, 0 otherwise
constexpr int kSysLoopDucking = 2;       // tenths (0..10) loops are lowered while a voice speaks
constexpr int kSysKeepWaits = 3;         // non-zero: waits and effects keep their time when skipping
constexpr int kSysMouseButtons = 5;      // buttons held: 1 left, 2 right, 4 middle
constexpr int kSysNamesChanged = 6;      // 1 when a player name differs from its default
constexpr int kSysGameReset = 7;         // set to 1 by every game reset
constexpr int kSysSkipMode = 8;          // mirror of the skip mode

// ---- interpreter and presentation -------------------------------------------------------------
constexpr int kSysCommandPerFrame = 10;  // non-zero: every ordinary command ends the frame
constexpr int kSysTransitionSpeed = 11;  // speed register of the blinds transitions (0..4)
constexpr int kSysMovieWaitRule = 12;    // which running presentations hold the script
constexpr int kSysWindowShown = 14;      // the message window is shown
constexpr int kSysTone = 15;             // colour tone of pictures; 0 none
constexpr int kSysRefreshRate = 16;      // the display's refresh rate as reported
constexpr int kSysMusicOnce = 17;        // non-zero: music plays once instead of looping
constexpr int kSysOverlayLevel = 18;     // overlay: 0 above sprites, 1 above background, 2 above window
constexpr int kSysTransitionCut = 19;    // 1 when the last transition was cut short by a click
constexpr int kSysInputLocked = 20;      // non-zero: the script has locked the player's input
constexpr int kSysChoiceBlink = 22;      // how long a chosen option blinks (1..4; other: not at all)
constexpr int kSysTextEffect = 23;       // default appear effect of message glyphs
constexpr int kSysNoSaveFile = 24;       // 1 when no save file exists
constexpr int kSysNegative = 26;         // bit 0: pictures drawn with inverted colours
constexpr int kSysMovieNoSkip = 28;      // 1: clicks do not end a running movie
constexpr int kSysRunCommands = 29;      // further commands the script loop runs at once

// ---- text colours -----------------------------------------------------------------------------
constexpr int kSysTextColour = 30;       // normal text; first of the eight text colours
constexpr int kSysReadTextColour = 31;   // text read before
constexpr int kSysChoiceColour = 32;     // choice option text
constexpr int kSysChoiceHoverColour = 33;  // hovered choice option text

constexpr int kSysSequenceFrameRate = 39;  // picture-sequence frames per second (0: 30)
constexpr int kSysAdditionArchives = 40;   // S40 + n: addition archive n installed (S40 always 0)
constexpr int kSysNameGoesWithPage = 40;   // same S40 set to 1 by a script: a plate name is not kept to the next page

// ---- sprites ----------------------------------------------------------------------------------
constexpr int kSysSpriteOrder = 50;        // draw order of the standard sprite slots
constexpr int kSysBringCount = 52;         // sprites zoomed by BRING
constexpr int kSysSpriteTableY = 55;       // S55..S69: y values of the slot position table
constexpr int kSysSpriteTableX = 70;       // S70..S84: x values of the slot position table
constexpr int kSysSpriteShowCleared = 90;  // S90 + slot: set to 0 when a sprite fills the slot
constexpr int kSysSpriteOpacity = 95;      // S95 + slot: opacity, 0..255 times 256
constexpr int kSysSpriteOffsetX = 100;     // S100 + slot: display offset x, times 256
constexpr int kSysSpriteOffsetY = 105;     // S105 + slot: display offset y, times 256
constexpr int kSysSpriteTargetOpacity = 170;  // S170 + slot: opacity a sprite is shown with

// ---- message window layout --------------------------------------------------------------------
constexpr int kSysTextEndX = 182;          // end of the text shown, x (click-wait icon)
constexpr int kSysTextEndY = 183;          // end of the text shown, y
constexpr int kSysWindowX = 184;           // window position x
constexpr int kSysWindowY = 185;           // window position y
constexpr int kSysTextOriginX = 186;       // text origin inside the window, x
constexpr int kSysTextOriginY = 187;       // text origin inside the window, y
constexpr int kSysTextAreaWidth = 188;     // text area width (stored only)
constexpr int kSysTextAreaHeight = 189;    // text area height (stored only)
constexpr int kSysCharsPerLine = 190;      // characters per line
constexpr int kSysLinesPerPage = 191;      // lines per page
constexpr int kSysColumnWidth = 192;       // width of a full-width character
constexpr int kSysLineHeight = 193;        // line height
constexpr int kSysNamePlateX = 194;        // name plate position relative to the window, x
constexpr int kSysNamePlateY = 195;        // name plate position relative to the window, y

// ---- objects ----------------------------------------------------------------------------------
constexpr int kSysObjects = 200;           // S200 + 8n: layer of object n; x, y, opacity follow
constexpr int kSysObjectStride = 8;        // variables per object

// ---- graphic names ----------------------------------------------------------------------------
constexpr int kSysGraphicSelections = 700;  // S700 + g: chosen alternative of graphic group g

// ---- interpreter mirrors and saved sound ------------------------------------------------------
constexpr int kSysCallDepth = 800;         // call depth of the interpreter
constexpr int kSysBlockDepth = 801;        // block depth of the interpreter
constexpr int kSysCodePosition = 802;      // code position of the interpreter
constexpr int kSysMusicPlaying = 808;      // music number playing (0 none)
constexpr int kSysLineRead = 809;          // 1 when the line shown has been read before
constexpr int kSysMusicRequested = 851;    // music number last requested
constexpr int kSysSubScriptRunning = 852;  // a sub-script (CALL2) is running
