// Slot files: the layout read back by a reader of the test's own, the backlog cut, thumbnails
// against a nearest-neighbour scaling computed here, and files that must not load.
#include <filesystem>

#include "base/setting_vars.h"
#include "graphics/animations.h"
#include "graphics/objects.h"
#include "platform/automation.h"
#include "support/ogv_encoder.h"
#include "system/save_slots_fixture.h"

namespace {

using SaveSlots = SlotFixture;

constexpr int kRowBacklog = 114;  // first backlog string in the header

void fillScene() {
  setNameSlot(9, sj("第一章"));
  gBackground.name = "BG01";
  gOverlay.name = "OV01";
  gTransition.maskName = "MK01";
  gSpriteLayer.count = -1;
  gSpriteLayer.records[3].name = "CH03";
  gSpriteLayer.records[20].name = "CH20";
  gSpriteLayer.records[20].requestX = -5;
  gSpriteLayer.records[20].requestY = 7;
  gSpriteLayer.records[39].name = "CH39";
  gSpriteLayer.records[39].requestX = 1000;
  gSpriteLayer.records[39].requestY = -2000;
  gSound.lastVoiceName = "VO01";
  gSound.loopName = "LP01";
  gSound.bgcvName = "BV01";
  gObjects[31].name = "OB31";
  gWindow.customName = "TW01";
  gWindow.faceShown = true;
  gWindow.faceName = "FC01";
  gWindow.plateState = 1;
  gPage.speaker = sj("花子");
  gPage.voices = "v1,v2";
  gPage.lines = {"a", "b"};
  for (int k = 4; k < 9; ++k) setNameSlot(k, "N" + std::to_string(k));
  gScriptPosition.calls[0] = "CALLER";
  gScriptPosition.returns[0] = 77;
  recordMessage("old", "b0", "s0", "k0");
  recordMessage("mid", "b1", "s1", "k1");
  recordMessage("new", "b2", "s2", "k2");
  gVars.V[0] = 1, gVars.V[9999] = -2;
  gVars.B[0] = 3, gVars.B[29999] = 4;
  gVars.F[1249] = 5;
  gVars.D[999] = 6;
  gVars.R[0] = 7;
  gVars.L[0] = 8, gVars.L[999] = 9;
  gVars.S[0] = 10, gVars.S[442] = 11, gVars.S[999] = 12;
}

}  // namespace

TEST_F(SaveSlots, LayoutReadBackByAnIndependentReader) {
  fillScene();
  ASSERT_EQ(saveGame(3), 0);
  const std::string b = slotBytes(3);
  ASSERT_EQ(b.size(), (size_t)(8 * 6 * 4 + 100018));

  const std::vector<std::string> s = headerStrings(b);
  ASSERT_GT(s.size(), (size_t)kRowBacklog + 12);
  // The label: the local date and time, a line feed, the title; all within 256 bytes.
  const std::string& label = s[0];
  EXPECT_LT(label.size() + 3, 256u);
  EXPECT_EQ(label[4], '/');
  EXPECT_EQ(label[7], '/');
  EXPECT_EQ(label[10], ' ');
  EXPECT_EQ(label[13], ':');
  EXPECT_EQ(label[19], '\n');
  EXPECT_EQ(label.substr(20), sj("第一章"));
  EXPECT_EQ(s[1], "_START");
  EXPECT_EQ(s[2], "CALLER");
  EXPECT_EQ(s[12], "BG01");
  EXPECT_EQ(s[13], "OV01");
  EXPECT_EQ(s[14], "MK01");
  EXPECT_EQ(s[15 + 3], "CH03");
  EXPECT_EQ(s[15 + 39], "CH39");
  EXPECT_EQ(s[55], sj("花子"));  // the name box
  EXPECT_EQ(s[56], "VO01");
  EXPECT_EQ(s[58], "a\nb");
  EXPECT_EQ(s[59], "N4");
  EXPECT_EQ(s[64], sj("第一章"));  // name 9, the title
  EXPECT_EQ(s[65], "LP01");
  EXPECT_EQ(s[66 + 31], "OB31");
  EXPECT_EQ(s[98], "FC01");
  EXPECT_EQ(s[99], "TW01");
  EXPECT_EQ(s[100], sj("花子"));
  EXPECT_EQ(s[101], "v1,v2");
  EXPECT_EQ(s[103], "BV01");
  // The backlog newest first: sprites, background, speaker, text.
  EXPECT_EQ((uint8_t)b[0] | (uint8_t)b[1] << 8, 3);
  const std::vector<std::string> newest(s.begin() + kRowBacklog, s.begin() + kRowBacklog + 4);
  EXPECT_EQ(newest, (std::vector<std::string>{"s2", "b2", "k2", "new"}));
  EXPECT_EQ(s[kRowBacklog + 11], "old");

  // The areas behind the thumbnail.
  size_t at = 32768 + 8 * 6 * 4;
  auto i16 = [&](size_t o) { int16_t v; std::memcpy(&v, b.data() + o, 2); return v; };
  EXPECT_EQ(i16(at), 1);
  EXPECT_EQ(i16(at + 19998), -2);
  at += 20000;
  EXPECT_EQ((uint8_t)b[at], 3);
  EXPECT_EQ((uint8_t)b[at + 29999], 4);
  at += 30000;
  EXPECT_EQ((uint8_t)b[at + 1249], 5);
  at += 1250;
  EXPECT_EQ(le32At(b, at + 3996), 6);
  at += 4000;
  EXPECT_EQ(le32At(b, at), 7);
  at += 4000;
  // The L record: L, S0..S442, the zoom record, then "FP39" and 25 x, y pairs for 15..39.
  EXPECT_EQ(i16(at), 8);
  EXPECT_EQ(i16(at + 1998), 9);
  EXPECT_EQ(le32At(b, at + 2000), 10);
  EXPECT_EQ(le32At(b, at + 2000 + 4 * 442), 11);
  EXPECT_EQ(b.substr(at + 3772, 4), "BGZM");
  EXPECT_EQ(b.substr(at + 3796, 4), "FP39");
  EXPECT_EQ(le32At(b, at + 3800 + 8 * (20 - 15)), -5);
  EXPECT_EQ(le32At(b, at + 3804 + 8 * (20 - 15)), 7);
  EXPECT_EQ(le32At(b, at + 3800 + 8 * (39 - 15)), 1000);
  EXPECT_EQ(le32At(b, at + 3804 + 8 * (39 - 15)), -2000);
  at += 4000;
  // The S record, with the engine's state stored before writing.
  EXPECT_EQ(le32At(b, at + 4 * 999), 12);
  EXPECT_EQ(le32At(b, at + 4 * 807), -1);       // free placement
  EXPECT_EQ(le32At(b, at + 4 * 820), 77);       // the call's return position
  EXPECT_EQ(at + 4000, b.size());
}

TEST_F(SaveSlots, ATitleOfZeroIsWrittenEmpty) {
  setNameSlot(9, "0");
  ASSERT_EQ(saveGame(1), 0);
  EXPECT_EQ(headerStrings(slotBytes(1))[0].size(), 20u);
  EXPECT_EQ(readSlotLabel(1).size(), 20u);
}

TEST_F(SaveSlots, ALoadRestoresTheAreasTheNamesAndTheBacklogOldestFirst) {
  fillScene();
  gSpriteLayer.count = 0;
  gVars.B[20000] = 1;
  ASSERT_EQ(saveGame(2), 0);
  const VariableBanks saved = gVars;
  clearAllVariables();
  clearBacklog();
  setNameSlot(4, "");
  gVars.B[20000] = 55;      // the player's bytes stay as they are
  setSysVar(6, 1);          // and so does the names-changed flag
  ASSERT_EQ(loadGame(2), 0);
  EXPECT_EQ(std::memcmp(gVars.V, saved.V, sizeof gVars.V), 0);
  EXPECT_EQ(std::memcmp(gVars.L, saved.L, sizeof gVars.L), 0);
  EXPECT_EQ(gVars.B[0], 3);
  EXPECT_EQ(gVars.B[20000], 55);
  EXPECT_EQ(sysVar(6), 1);
  EXPECT_EQ(sysVar(999), 12);
  EXPECT_EQ(nameSlot(4), "N4");
  EXPECT_EQ(gBacklog.texts, (std::vector<std::string>{"old", "mid", "new"}));
  EXPECT_EQ(gBacklog.speakers, (std::vector<std::string>{"k0", "k1", "k2"}));
  EXPECT_EQ(gSound.loopName, "LP01");
  EXPECT_EQ(gPage.lines, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(justLoaded());
  ASSERT_TRUE(gPendingLoad.pending);
  EXPECT_EQ(gPendingLoad.position.script, "_START");
  EXPECT_EQ(gPendingLoad.position.calls[0], "CALLER");
  EXPECT_EQ(gPendingLoad.position.returns[0], 77);
}

TEST_F(SaveSlots, TheBacklogIsCutWhereTheHeaderEndsAndComesBackOldestFirst) {
  // The header's fixed part, measured on a save without a backlog.
  ASSERT_EQ(saveGame(1), 0);
  const std::vector<std::string> fixedRows = headerStrings(slotBytes(1));
  size_t fixed = 2;
  for (int k = 0; k < kRowBacklog; ++k) fixed += fixedRows[k].size() + 1;
  // Entries of one size; the case whose entries end exactly at byte 32767 keeps them all.
  const size_t exactText = (32768 - fixed) / 8 - 7;  // eight entries with "s", "b", "k"
  struct Case { size_t textSize; int entries; };
  for (Case c : {Case{1000, 40}, Case{5000, 9}, Case{32000, 2}, Case{exactText, 8}, Case{exactText + 1, 8}}) {
    SCOPED_TRACE(c.textSize);
    clearBacklog();
    for (int e = 0; e < c.entries; ++e) {
      gBacklog.texts.push_back(std::string(c.textSize, (char)('A' + e)));
      gBacklog.backgrounds.push_back("b");
      gBacklog.sprites.push_back("s");
      gBacklog.speakers.push_back("k");
    }
    int kept = 0;
    size_t used = fixed;
    while (kept < c.entries && used + c.textSize + 7 <= 32768) used += c.textSize + 7, ++kept;
    ASSERT_EQ(saveGame(1), 0);
    const std::string b = slotBytes(1);
    EXPECT_EQ((uint8_t)b[0] | (uint8_t)b[1] << 8, kept);
    const BacklogLists before = gBacklog;
    clearBacklog();
    ASSERT_EQ(loadGame(1), 0);
    ASSERT_EQ(gBacklog.texts.size(), (size_t)kept);
    for (int k = 0; k < kept; ++k) EXPECT_EQ(gBacklog.texts[k], before.texts[c.entries - kept + k]);
    if (c.textSize == exactText) {
      EXPECT_EQ(kept, 8);
    }
  }
}

TEST_F(SaveSlots, ThumbnailsAreScaledByNearestNeighbourFromTheirSource) {
  // Every source pixel differs, so a wrong step shows.
  auto colour = [](int x, int y) { return 0xFF000000u | (uint32_t)(x * 7) << 16 | (uint32_t)(y * 11) << 8 | 0x40; };
  const int sw = 37, sh = 23;
  picture("thm1_BGT", sw, sh, colour);
  gBackground.name = "BGT";
  ASSERT_EQ(saveGame(1), 0);
  const std::string b = slotBytes(1);
  const int w = 8, h = 6;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int sx = x * (sw * 256 / w) / 256, sy = y * (sh * 256 / h) / 256;
      const uint32_t want = colour(sx, sy);
      const uint8_t* p = reinterpret_cast<const uint8_t*>(b.data()) + 32768 + (y * w + x) * 4;
      EXPECT_EQ((uint32_t)p[3] << 24 | p[2] << 16 | p[1] << 8 | p[0], want) << x << "," << y;
    }

  // The screen: the step in sixteenths of a pixel.
  gBackground.name = "NOTHUMB";
  int back = platBackBuffer();
  uint8_t* px = platPicturePixels(back);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      uint8_t* q = px + ((size_t)y * 640 + x) * 4;
      q[0] = (uint8_t)x, q[1] = (uint8_t)(x >> 8), q[2] = (uint8_t)y, q[3] = (uint8_t)(y >> 8);
    }
  setSaveCapture(-1);
  ASSERT_EQ(saveGame(2), 0);
  const std::string c = slotBytes(2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int sx = x * (640 * 16 / w) / 16, sy = y * (480 * 16 / h) / 16;
      const uint8_t* p = reinterpret_cast<const uint8_t*>(c.data()) + 32768 + (y * w + x) * 4;
      EXPECT_EQ(p[0] | p[1] << 8, sx) << x << "," << y;
      EXPECT_EQ(p[2] | p[3] << 8, sy) << x << "," << y;
    }

  // Shown on the screen, every alpha is 255.
  int shown = platPictureCreate(w, h);
  readSlotThumbnail(1, shown);
  const uint8_t* q = platPicturePixels(shown);
  EXPECT_EQ(q[3], 255);
  EXPECT_EQ(q[2], (uint8_t)(colour(0, 0) >> 16));
  platPictureFree(shown);
}

TEST_F(SaveSlots, SaveThmbIsTheSecondChoiceAndASizeOfZeroWritesNoThumbnail) {
  picture("THMB", 16, 12, [](int x, int) { return 0xFF000000u | (uint32_t)x; });
  gBackground.name = "NONE";
  setSaveThumbnailName("THMB");
  ASSERT_EQ(saveGame(1), 0);
  std::string b = slotBytes(1);
  EXPECT_EQ((uint8_t)b[32768 + 4 * 7], 14);  // x 7 of 8 takes source x 14
  gConfig.values[127] = 0;
  ASSERT_EQ(saveGame(2), 0);
  EXPECT_EQ(slotBytes(2).size(), 100018u);
  EXPECT_EQ(loadGame(2), 0);
}

TEST_F(SaveSlots, ChangingTheThumbnailSizeMakesEverySaveFailItsCheck) {
  ASSERT_EQ(saveMarked(1, 5), 0);
  struct Case { int w, h; };
  for (Case c : {Case{9, 6}, Case{8, 7}, Case{0, 6}}) {
    gConfig.values[127] = c.w;
    gConfig.values[128] = c.h;
    gVars.V[1] = 9;
    forgetPanelRequest();
    EXPECT_EQ(loadGame(1), 1);
    EXPECT_EQ(gVars.V[1], 9);
    EXPECT_EQ(lastPanelKind(), 10);
  }
}

TEST_F(SaveSlots, BadFilesAreRefusedWithANoticeAndPlayGoesOn) {
  ASSERT_EQ(saveMarked(1, 5), 0);
  const std::string good = slotBytes(1);
  std::string random(good.size(), '\0');
  uint32_t r = 7;
  for (char& ch : random) ch = (char)((r = r * 1664525u + 1013904223u) >> 24);
  const size_t scriptAt = 2 + headerStrings(good)[0].size() + 1;  // "_START" and its zero
  std::string unsafe = good;
  std::memcpy(&unsafe[scriptAt], "..\\ab\0", 7);  // a name that leaves the game's folders
  std::string missingScript = good;
  missingScript[scriptAt] = 'X';  // "XSTART"
  struct Case { const char* what; std::string bytes; };
  const Case cases[] = {{"one byte short", good.substr(0, good.size() - 1)},
                        {"one byte long", good + "x"},
                        {"truncated to the header", good.substr(0, 32768)},
                        {"empty", ""},
                        {"random bytes", random},
                        {"unsafe script name", unsafe},
                        {"script not in the game", missingScript}};
  gBackground.name = "KEPT";
  gVars.V[1] = 9;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(slotDisk(1), c.bytes);
    forgetPanelRequest();
    gPendingLoad.pending = false;
    EXPECT_EQ(loadGame(1), 1);
    EXPECT_EQ(gVars.V[1], 9);
    EXPECT_EQ(gBackground.name, "KEPT");
    EXPECT_EQ(gSlots[0].name, "_START");
    EXPECT_FALSE(gPendingLoad.pending);
    EXPECT_EQ(lastPanelKind(), 10);
    EXPECT_EQ(lastPanelMessage(), sj("このセーブデータは読み込めません"));
    EXPECT_EQ(slotBytes(1), c.bytes);  // the file stays as it was
  }
  // A game may word the notice itself.
  loadSystemMessages({"CONFIRM_BADSAVE,bad"});
  loadGame(1);
  EXPECT_EQ(lastPanelMessage(), "bad");
  gSystemDefinitions.messages[kMsgConfirmBadSave].clear();
  // A missing file does nothing at all.
  forgetPanelRequest();
  EXPECT_EQ(loadGame(7), 1);
  EXPECT_EQ(lastPanelKind(), 0);
}

TEST_F(SaveSlots, TheHeaderIsReadWithinItsBytes) {
  for (const char* t : {"one", "two", "three"}) recordMessage(t, "b", "s", "k");
  ASSERT_EQ(saveGame(1), 0);
  const std::string good = slotBytes(1);
  SavedGame g;
  // No zero byte after the last string: it ends at the header's end; missing rows read empty.
  std::string unterminated = good;
  std::memset(&unterminated[2], 'A', 32766);
  unterminated[2 + 30] = '\0';
  std::memcpy(&unterminated[2 + 31], "_START", 6);
  ASSERT_EQ(parseSlotImage(unterminated, g), 0);
  EXPECT_EQ(g.script.size(), 32768u - 33);
  EXPECT_EQ(g.bgcv, "");
  // Counts that claim too much or are negative read the entries present.
  std::string claims = good;
  for (int count : {32767, -1, -32768}) {
    claims[0] = (char)(count & 0xFF), claims[1] = (char)((count >> 8) & 0xFF);
    ASSERT_EQ(parseSlotImage(claims, g), 0);
    ASSERT_EQ(g.backlog.size(), 3u) << count;
    EXPECT_EQ(g.backlog[0].text, "one");
  }
  claims[0] = 2, claims[1] = 0;  // fewer than written: the newest two
  ASSERT_EQ(parseSlotImage(claims, g), 0);
  ASSERT_EQ(g.backlog.size(), 2u);
  EXPECT_EQ(g.backlog[0].text, "two");
}

TEST_F(SaveSlots, AWriteThatFailsBeforeTheRenameKeepsTheOldFile) {
  ASSERT_EQ(saveMarked(4, 1), 0);
  const std::string before = slotBytes(4);
  const int latest = latestSetting();
  forgetPanelRequest();
  failNextSaveWrite();
  EXPECT_EQ(saveMarked(4, 2), 1);  // reported as a failure
  EXPECT_EQ(lastPanelKind(), 10) << "the player is told";
  EXPECT_EQ(lastPanelMessage(), sj("セーブできませんでした"));
  EXPECT_EQ(slotBytes(4), before);
  EXPECT_EQ(markerOf(4), 1);
  failNextSaveWrite();
  EXPECT_EQ(saveMarked(6, 2), 1);
  EXPECT_FALSE(fileExists(slotDisk(6)));
  EXPECT_EQ(latestSetting(), latest);  // the latest mark stays on a save that is there
  // The system file likewise.
  const std::string system = readFile(platDiskPath(saveFilePath(0)));
  gVars.G[3] = 42;
  platFailNextAtomicWrite();
  EXPECT_EQ(saveSystemFile(), 1);
  EXPECT_EQ(readFile(platDiskPath(saveFilePath(0))), system);
  // No temporary file is left in the save folder.
  for (const auto& entry : std::filesystem::directory_iterator(platDiskPath(saveFolder())))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(SaveSlots, ADamagedSystemFileMergesNothingAndIsKeptAside) {
  gCommon.readBits[0] = 0x01;
  ASSERT_EQ(saveSystemFile(), 0);
  std::string file = readFile(platDiskPath(saveFilePath(0)));
  file[10] = (char)0xFF;  // read bits the checksum no longer covers
  writeFile(platDiskPath(saveFilePath(0)), file);
  const std::string damaged = file;
  std::memset(gCommon.readBits, 0, sizeof gCommon.readBits);
  gCommon.readBits[1] = 0x02;
  ASSERT_EQ(saveSystemFile(), 0);
  const std::string now = readFile(platDiskPath(saveFilePath(0)));
  ASSERT_EQ(now.size(), (size_t)kSystemFileSize);
  EXPECT_EQ((uint8_t)now[4], 0);      // nothing came from the damaged file
  EXPECT_EQ((uint8_t)now[5], 0x02);
  EXPECT_EQ((uint8_t)now[10], 0);
  EXPECT_EQ(readFile(platDiskPath(saveFolder() + "\\save00.bad")), damaged);
  // A file of the wrong size is kept aside likewise.
  writeFile(platDiskPath(saveFilePath(0)), now.substr(0, 100));
  ASSERT_EQ(saveSystemFile(), 0);
  EXPECT_EQ(readFile(platDiskPath(saveFolder() + "\\save00.bad")).size(), 100u);
}

// A damaged or empty system file starts the player's settings from the game's defaults, as a
// missing one does, instead of from zeros.
TEST_F(SaveSlots, ADamagedSystemFileGivesTheDefaultSettings) {
  gConfig.userDefaults[11] = 90;   // auto speed
  gConfig.userDefaults[12] = 150;  // text speed
  gConfig.raw[1544] = 200;         // window opacity
  for (const std::string& bytes : {std::string(), std::string(kSystemFileSize, '\x7f'), std::string(100, '\0')}) {
    SCOPED_TRACE(bytes.size());
    writeFile(platDiskPath(saveFilePath(0)), bytes);
    std::memset(gVars.G, 0, sizeof gVars.G);
    testing::internal::CaptureStderr();
    loadSystemFile();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(settingVar(kSetTextSpeed), 150);
    EXPECT_EQ(settingVar(kSetAutoSpeed), 90);
    EXPECT_EQ(settingVar(kSetWindowOpacity), 200);
    EXPECT_NE(said.find("zolt: save00.sav is damaged"), std::string::npos) << said;
  }
}

TEST_F(SaveSlots, AnObjectScriptRefusesSlotsButNotTheSystemFile) {
  gEngine.objectScriptState = 1;
  gCommon.seenBits[0] = 1;
  EXPECT_EQ(saveGame(0), 0);
  EXPECT_EQ((uint8_t)readFile(platDiskPath(saveFilePath(0)))[65540], 1);
  EXPECT_EQ(saveGame(1), 1);
  EXPECT_FALSE(fileExists(slotDisk(1)));
  gEngine.objectScriptState = 0;
  setSysVar(kSysPlayMode, 2);  // a recollection saves no slot
  EXPECT_EQ(saveGame(1), 1);
  setSysVar(kSysPlayMode, 1);
  EXPECT_EQ(saveGame(201), 1);  // slots past 200 do not exist
}

// A slot save keeps the manpu each slot runs (rows 21 and 22: the one started last and the one
// whose frames it shows), and a load starts them again.
TEST_F(SaveSlots, TheManpuOfASaveComeBackWithTheLoad) {
  setManpuDefinitions({":FRAMES", "X200,Y150,P1,~", ":ONFRAMES", "TYPE:CONT", "X520,Y150,P2,~", ":PLAIN", "X10,P1,~"});
  startManpu("PLAIN", 0, false);
  startManpu("FRAMES", 2, false);
  startManpu("ONFRAMES", 2, false);
  ASSERT_EQ(saveGame(4), 0);
  const std::vector<std::string> rows = headerStrings(slotBytes(4));
  EXPECT_NE(std::find(rows.begin(), rows.end(), "ONFRAMES"), rows.end());
  clearObjects();
  ASSERT_EQ(gManpus[0].state, 0);
  ASSERT_EQ(loadGame(4), 0);
  EXPECT_EQ(gManpus[0].lastStarted, "PLAIN");
  EXPECT_NE(gManpus[0].state, 0);
  EXPECT_EQ(gManpus[2].lastStarted, "ONFRAMES");
  EXPECT_EQ(gManpus[2].name, "FRAMES") << "the CONT manpu runs on the frames of the one before it";
  EXPECT_EQ(gManpus[1].state, 0);
  clearObjects();
  setManpuDefinitions({});
}

// A background movie keeps its loop flag through a save: "!NAME" (played once, UNTIL waits for
// it) comes back played once. An older save, whose zoom record has nothing in its last word,
// loads looping as before.
TEST_F(SaveSlots, ABackgroundMovieComesBackWithItsLoopFlag) {
  OgvSpec spec;
  spec.frames = std::vector<uint32_t>(20, 0x3050D0);
  writeFile(game.file("bgm.ogv"), encodeOgv(spec));
  platSoundStart();
  struct Case {
    bool loop;
    bool olderSave;  // the flag word cleared, as older saves have it
    bool loopsAfter;
  } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.loop ? "looping" : "once") + (c.olderSave ? ", older save" : ""));
    startBackgroundAnimation("bgm.ogv", c.loop);
    ASSERT_EQ(gBackground.mode, 4);
    ASSERT_EQ(saveGame(6), 0);
    if (c.olderSave) {
      std::string b = slotBytes(6);
      size_t record = kSlotHeaderSize + slotThumbWidth() * slotThumbHeight() * 4 + 20000 + 30000 + 1250 + 8000;
      ASSERT_EQ(b.substr(record + kLRecordZoomAt, 4), "BGZM");
      b.replace(record + kLRecordZoomAt + 20, 4, std::string(4, '\0'));
      writeFile(slotDisk(6), b);
    }
    stopBackgroundAnimation();
    ASSERT_EQ(loadGame(6), 0);
    EXPECT_EQ(backgroundAnimationName(), "bgm.ogv");
    EXPECT_EQ(gBackground.mode, 4);
    EXPECT_EQ(backgroundAnimationLoops(), c.loopsAfter);
    EXPECT_EQ(backgroundAnimationBusy(), !c.loopsAfter) << "UNTIL waits only for a movie played once";
    stopBackgroundAnimation();
  }
}
