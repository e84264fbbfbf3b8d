#include "core/startup.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "archive/archives.h"
#include "archive/resource_lookup.h"
#include "base/config.h"
#include "base/config_fields.h"
#include "base/data_folder.h"
#include "base/engine_state.h"
#include "base/field_rules.h"
#include "base/options.h"
#include "base/script_slots.h"
#include "base/set_definitions.h"
#include "base/setting_vars.h"
#include "base/system_vars.h"
#include "base/text_case.h"
#include "base/variables.h"
#include "core/main_loop.h"
#include "core/run_logs.h"
#include "extras/viewer.h"
#include "graphics/image_cache.h"
#include "graphics/layers.h"
#include "graphics/objects.h"
#include "graphics/sprites.h"
#include "platform/platform.h"
#include "script/interpreter.h"
#include "script/script_loading.h"
#include "sound/channels.h"
#include "system/backlog.h"
#include "system/message_box.h"
#include "system/panels.h"
#include "system/save_data.h"
#include "system/screen_mode.h"
#include "system/system_definitions.h"
#include "text/glyph_atlas.h"
#include "text/message.h"
#include "text/scene_rebuild.h"
#include "text/system_font.h"
#include "text/text_window.h"

namespace {

bool startLogOn = false;
std::vector<std::string> startLog;

std::string sjis(const char* utf8) { return platUtf8ToCp932(utf8); }

// Ends start-up with a message: the program then ends.
void fail(const char* messageUtf8) {
  showMessageBox(sjis(messageUtf8));
  gEngine.quitRequested = 1;
}

// Loads a set definition text into slot 1 and expands it (kind 0 sprites, 1 backgrounds).
void readSets(const char* name, int kind) {
  if (loadScript(name, 1) != 0) return;
  expandSetDefinitions(gSlots[1].strings, kind);
  if (kind == 0) gSets.spriteNames = collectSetNames(gSets.spriteSets, 0);
  else gSets.backgroundNames = collectSetNames(gSets.backgroundSets, 1);
}

// The manpu definitions, kept by graphics: "_object", else "_manpu" (none when neither loads).
void readManpuDefinitions() {
  if (loadScript("_object", 1) == 0 || loadScript("_manpu", 1) == 0) setManpuDefinitions(gSlots[1].strings);
  else setManpuDefinitions({});
}

}  // namespace

void logStartStep(const std::string& text) {
  if (!startLogOn) return;
  startLog.push_back(text);
  // The whole log is written again after every line, so it is complete up to the step reached.
  std::string data;
  for (const std::string& l : startLog) data += l + "\r\n";
  platWriteFileAtomic(dataFilePath(sjis("起動ログ.txt")), data);
}

void resetGameState() {
  // E, G and B20000 onwards live in the common data and survive a new game.
  std::memset(gVars.V, 0, sizeof gVars.V);
  std::memset(gVars.B, 0, 20000);
  std::memset(gVars.F, 0, sizeof gVars.F);
  std::memset(gVars.S, 0, sizeof gVars.S);
  std::memset(gVars.D, 0, sizeof gVars.D);
  std::memset(gVars.R, 0, sizeof gVars.R);
  std::memset(gVars.L, 0, sizeof gVars.L);
  setNameSlot(9, "");
  setSysVar(kSysNamesChanged, gConfig.namesChanged ? 1 : 0);
  for (int n = 1; n <= 9; ++n) setSysVar(kSysAdditionArchives + n, gArchives.additions[n].opened && gArchives.additions[n].valid);
  setSysVar(kSysAdditionArchives, 0);
  if ((gConfig.textColours[0] & 0xFFFFFF) == 0) {
    static const uint32_t defaults[8] = {0xFFFFFFFF, 0xFFC0C0C0, 0xFFFFFFFF, 0xFFFFFF00,
                                         0xFFFFFFFF, 0xFFFFFF00, 0xFFFFFFFF, 0xFFFFFF00};
    for (int n = 0; n < 8; ++n) setSysVar(kSysTextColour + n, (int32_t)defaults[n]);
  } else {
    for (int n = 0; n < 8; ++n) setSysVar(kSysTextColour + n, (int32_t)(gConfig.textColours[n] | 0xFF000000u));
  }
  setSysVar(kSysGameReset, 1);
  resetSpritePositions();
  // The window layout values of the configuration.
  static const int layout[12][2] = {
      {kSysWindowX, kCfgWindowX},           {kSysWindowY, kCfgWindowY},
      {kSysTextOriginX, kCfgTextOriginX},   {kSysTextOriginY, kCfgTextOriginY},
      {kSysTextAreaWidth, kCfgTextAreaWidth}, {kSysTextAreaHeight, kCfgTextAreaHeight},
      {kSysCharsPerLine, kCfgCharsPerLine}, {kSysLinesPerPage, kCfgLinesPerPage},
      {kSysColumnWidth, kCfgColumnWidth},   {kSysLineHeight, kCfgLineHeight},
      {kSysNamePlateX, kCfgNamePlateX},     {kSysNamePlateY, kCfgNamePlateY}};
  for (const auto& l : layout) setSysVar(l[0], gConfig.values[l[1]]);
  // The configuration screen's radio groups mirror their choice into script variables.
  for (int i = 0; i < 4; ++i) {
    int ref = (uint16_t)(gConfig.raw[1216 + 34 * i] | (gConfig.raw[1217 + 34 * i] << 8));
    if (ref != 0) writeVariable((uint32_t)ref, settingVar(kSetRadioGroups + i));
  }
  clearBacklog();
}

void startUp() {
  resetScreenMode();
  startLog.clear();
  PlatDateTime t = platLocalTime();
  uint32_t seed = (uint32_t)(t.day * 86400 + t.hour * 3600 + t.minute * 60 + t.second);
  platSeedRandom(gOptions.hasSeed ? gOptions.seed : seed);

  std::string key = userSettingsKey(), section = gConfig.registrySection;
  startLogOn = platSettingsGetInt(key, section, "INIT_LOG", 0) != 0 ||
               platSettingsGetInt(kDeveloperKey, kDeveloperSection, "ZL_LOG_INIT", 0) != 0;
  startRunLogs();

  logStartStep(sjis("初期化開始"));
  platSetLogFile(startLogOn);
  if (platStart() != 0) return;  // the main loop finds the platform closed
  logStartStep(sjis("DXLIB初期化成功"));
  chooseTimingMode();

  logStartStep(sjis("共通データ読み込み開始"));
  setSettingVar(kSetTextSpeed, -1);  // text and auto speed: -1 until the system file or the definitions set them
  setSettingVar(kSetAutoSpeed, -1);
  loadSystemFile();
  gEngine.playerDataLoaded = 1;

  uint8_t keys[256];
  platKeyState(keys);
  if (keys[KEY_LSHIFT]) {
    // The rescue from a full-screen mode that does not work on this machine.
    gConfig.screenModeSetting = 0;
    platSettingsSetInt(key, section, "CFG_SCR", 0);
    fail("全画面モードを解除しました。\n全画面で問題が生じる環境では最大化をご利用ください。");
    return;
  }

  logStartStep(sjis("スクリーンモード変更"));
  if (gConfig.screenModeSetting != 0) {
    int mode = gConfig.screenModeSetting;
    gConfig.screenModeSetting = 0;
    setScreenMode(mode);
  }

  logStartStep(sjis("DXサウンド初期化開始"));
  if (platSoundStart() != 0) logStartStep(sjis("DXサウンド初期化失敗"));  // no sound, the game goes on
  soundReset();

  logStartStep(sjis("FAT読み込み開始"));
  if (openArchives() != 0) {
    fail("起動に必要なファイルがみつかりません。");
    return;
  }
  logStartStep(sjis("FAT読み込み終了"));

  logStartStep(sjis("バッファ作成開始"));
  clearAllSlots();

  resetSystemDefinitions();
  if (openScript("_sys_mes", 1) == 0) loadSystemMessages(gSlots[1].strings);
  loadSystemDefinitions(openScript("_system", 1) == 0 ? gSlots[1].strings : std::vector<std::string>());
  if (gSystemDefinitions.menuDisabled) platMenuReset();
  if (settingVar(kSetAutoSpeed) == -1) setSettingVar(kSetAutoSpeed, gSystemDefinitions.autoSpeed);
  if (settingVar(kSetTextSpeed) == -1) setSettingVar(kSetTextSpeed, gSystemDefinitions.textSpeed);

  logStartStep(sjis("初期スクリプト"));
  if (openScript("_start", 0) != 0) {
    fail("起動に必要なファイルがみつかりません。");
    return;
  }

  logStartStep(sjis("フォント1"));
  clearScene();
  clearObjects();

  logStartStep(sjis("ウィンドウ関係"));
  loadWindowParts();

  // The message font: the installed Japanese fonts decide the default name.
  std::vector<std::string> installed = platListJapaneseFonts();
  std::string defaultName = defaultFontName(gConfig.fontChoice, gConfig.allowMeiryo != 0, installed);
  FontSettings font = readFontSettings(key, section, gConfig.fontSizeBase, defaultName);
  // The sizes as the configuration clamped them to what the layout can use.
  font.size = gConfig.fontSize;
  font.adjust = gConfig.fontAdjust;
  font.yAdjust = gConfig.fontYAdjust;
  logStartStep(sjis("フォント2"));
  setGlyphFont(font);
  gGlyphs.heartPicture = gConfig.heartPicture;
  loadGlyphAtlas(key, section);
  prepareMessageText();

  logStartStep(sjis("鑑賞データ"));
  // The gallery picture list numbers the seen flags; the scene list gives FULLOPEN its flags.
  if (loadScript("_view", 1) == 0) buildViewerLists(gSlots[1].strings);
  else resetViewerLists();
  clearPictureCache();
  clearScene();
  rebuildScene(false);
  gEngine.gameMode = 1;
  for (int n = 0; n < 4; ++n) setNameSlot(n, gConfig.names[n]);
  resetGameState();

  logStartStep(sjis("フォント3"));
  buildSystemFont();

  logStartStep(sjis("タイトル初期化"));
  resetSetDefinitions();
  logStartStep(sjis(" _SPRSET"));
  readSets("_sprset", 0);
  logStartStep(sjis(" _BGSET"));
  readSets("_bgset", 1);
  readManpuDefinitions();
  // The sprite prefixes are the variant groups of graphic names; their bodies the alternatives.
  gVariantGroups.keys = gSets.prefixes;
  gVariantGroups.alternatives = gSets.prefixBodies;

  platSetLogFile(false);
  logStartStep(sjis("初期化完了"));

  // An author testing one scene: the title is skipped, the variables are those of a new game.
  if (!gOptions.warp.empty()) {
    std::string target = upperCaseText(withoutBlanks(platUtf8ToCp932(gOptions.warp)));
    std::string name, label;
    size_t colon = target.find(':');
    name = target.substr(0, colon);
    if (colon != std::string::npos) label = target.substr(colon + 1);
    if (jumpToScript(name) != 0 || (!label.empty() && gotoLabel(label) != 0)) {
      std::fprintf(stderr, "zolt: --warp %s: no such script or label\n", gOptions.warp.c_str());
      gEngine.quitRequested = 1;
    }
  }
}
