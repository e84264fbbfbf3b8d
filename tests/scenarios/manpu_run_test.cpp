// Manpu played by the whole engine, headless: start-up reads "_object" (else "_manpu"), a sprite's
// "@" name and MANPU start theirs, a CLICK manpu holds the script until the player's click
// fast-forwards it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "base/options.h"
#include "core/main_loop.h"
#include "picture_encoder.h"
#include "platform/platform.h"
#include "script_compiler.h"
#include "support/archive_entries.h"
#include "support/test_support.h"

namespace {

std::string compiled(const std::string& source) {
  ScriptCompileOutput out;
  EXPECT_EQ(compileScriptSource(source, out), 0);
  return out.bytes;
}

struct Played {
  std::string state;
  int shot = -1;
};

// Plays the game for 60 frames with the event script; the state dump and the last frame.
Played play(TempDir& dir, const std::string& definitionName, const std::string& events) {
  std::string game = dir.file("game");
  writeFile(game + "/_CONFIG.ZLT", makeConfig(1));
  std::string bytes, error;
  const std::string definitions =
      "#RULE_ETC\n:MARK\nTYPE:ABS\nGRA:DOT\nX30,Y30,P1,H\n"
      ":HOLD\nTYPE:ABS,CLICK\nGRA:DOT\nX100,Y30,P1,W200,X200,H\n";
  EXPECT_EQ(writeArchive(ARCHIVE_SCRIPT,
                         {entry("_START", compiled("@BG BG,0\n@SPR 0,CHA@MARK\n@MANPU HOLD,1\n!V1=1\n\\\n@END\n")),
                          entry(definitionName, compiled(definitions))},
                         bytes, error),
            0)
      << error;
  writeFile(game + "/zl_scr.zlt", bytes);
  EXPECT_EQ(writeArchive(ARCHIVE_GRAPHICS,
                         {entry("BG", solid(800, 600, 0xFF203040u)), entry("CHA", solid(100, 300, 0xFFC0A080u)),
                          entry("DOT", solid(10, 10, 0xFFFF0000u))},
                         bytes, error),
            0)
      << error;
  writeFile(game + "/zl_gra.zlt", bytes);
  writeFile(dir.file("events.txt"), events);
  EngineOptions o;
  o.headless = true;
  o.frames = 60;
  o.gameDir = game;
  o.inputScript = dir.file("events.txt");
  o.dumpState = dir.file("state.json");
  o.shots = {{59, dir.file("last.png")}};
  EXPECT_EQ(runEngine(o), 0);
  Played r;
  r.state = readFile(dir.file("state.json"));
  return r;
}

TEST(ManpuRun, AClickManpuHoldsTheScriptUntilTheClick) {
  for (const char* name : {"_OBJECT", "_MANPU"}) {
    SCOPED_TRACE(name);
    {
      TempDir dir;
      isolateProcess(dir);
      Played r = play(dir, name, "");
      EXPECT_EQ(bankValue(r.state, "V", 1), 0);  // held
    }
    {
      TempDir dir;
      isolateProcess(dir);
      Played r = play(dir, name, "30 click 400 300\n");
      EXPECT_EQ(bankValue(r.state, "V", 1), 1);  // the click let it go
      PlatformOptions p;
      p.headless = true;
      platConfigure(p);
      platStart();
      int shot = platPictureLoadFile(dir.file("last.png"));
      ASSERT_GE(shot, 0);
      int w = 0;
      int h = 0;
      platPictureSize(shot, &w, &h);
      auto red = [&](int x, int y) {
        const uint8_t* px = platPicturePixels(shot) + ((size_t)y * w + x) * 4;
        return px[2] == 255 && px[1] == 0 && px[0] == 0;
      };
      EXPECT_TRUE(red(30, 30));   // the sprite's manpu
      EXPECT_TRUE(red(200, 30));  // the held one, run to its halt
      EXPECT_FALSE(red(100, 30));
      platShutdown();
    }
  }
}

}  // namespace
