// The battle screen at 1024 x 768: every picture present, the gauges part full, a combo and both
// flashes shown; one frame's rules, drawing and settling.
#include <benchmark/benchmark.h>

#include "game/battle.h"
#include "game_pictures.h"
#include "text/glyph_atlas.h"

namespace {

// Times frames of one battle that carries on from iteration to iteration. The fixture packs
// generated pictures, opens them as a game, sets the glyph font and starts the battle from script
// lines. The loop then sets the flashes, steps the frame counter and runs advance, draw and settle
// in that order.
struct Fixture {
  std::string folder;
  Fixture() {
    std::vector<ArchiveInput> p = {
        benchPicture("BRT_BG2", 1024, 768, 0),      benchPicture("BT_FRAME2", 1024, 768, 700),
        benchPicture("BT_MASK_L", 1024, 768, 0),    benchPicture("BT_MASK_R", 1024, 768, 0),
        benchPicture("BT_HP_L", 357, 26, 0),        benchPicture("BT_HP_R", 357, 26, 0),
        benchPicture("BT_CHARGEGAUGE", 32, 411, 0), benchPicture("BTL_NUM", 344, 45, 0),
        benchPicture("DAM_L", 380, 500, 4),         benchPicture("DAM_R", 380, 500, 4),
        benchPicture("KAR", 300, 600, 10),          benchPicture("FOE", 300, 600, 10)};
    for (int s = 0; s < 4; ++s) {
      p.push_back(benchPicture("BT_ATBT_" + std::to_string(s), 99, 99, 4));
      p.push_back(benchPicture("BT_SPBT_" + std::to_string(s), 231, 179, 4));
      p.push_back(benchPicture("BT_GBT_" + std::to_string(s), 245, 115, 4));
    }
    folder = openBenchGame(p, 1024, 768);
    FontSettings f;
    f.name = kFontGothic;
    f.size = 20;
    setGlyphFont(f);
    startBattle("B", {":KARVEN", "HP,100", "CHG_MAX,100000", "CHG,1,1", "ATK_POW,1,2,3,4,5", "COMBO_POS,100,650",
                      ":B", "CHR_L,KAR,0", "CHR_R,FOE,0", "HP,1000", "NAME,Bench", "CHR_OFS,40,680,0",
                      "ATK_DELAY,100000", "SEQ,1"});
    // Set after startBattle so that its setup cannot overwrite it; 50000 is half of the CHG_MAX
    // above.
    gBattle.charge = 50000;
    gBattle.comboShown = 1;
    gBattle.multiplier = 25;
  }
  ~Fixture() { std::filesystem::remove_all(folder); }
};

void BattleFrame(benchmark::State& state) {
  // Static, because the library may call this function several times while it settles on an
  // iteration count; the setup runs once.
  static Fixture f;
  for (auto _ : state) {
    // Set again in each iteration, so every frame starts with both flashes at 8 whatever the calls
    // below do to them.
    gBattle.flashL = gBattle.flashR = 8;
    ++gEngine.frameCounter;
    advanceBattle();
    drawBattle();
    settleBattle();
  }
}
BENCHMARK(BattleFrame)->Unit(benchmark::kMillisecond);

}  // namespace
