// Set definitions expanded into flat lists.
#include <gtest/gtest.h>

#include "base/set_definitions.h"

namespace {

using Lines = std::vector<std::string>;

// Feeds short definition lists to expandSetDefinitions and compares the flat lists it leaves in
// the global gSets. The helper returns the sprite sets for kind 0 and the background sets for any
// other kind; prefixes and their bodies stay behind in gSets, where a test can look at them after
// the call. Set names are collected separately, from a list handed in directly.
Lines expand(const Lines& in, int kind = 0) {
  expandSetDefinitions(in, kind);
  return kind == 0 ? gSets.spriteSets : gSets.backgroundSets;
}

}  // namespace

TEST(SetDefinitions, BlocksExpandBodiesOutermost) {
  struct Case { const char* what; Lines in; Lines out; };
  // In the first case AK, body 1 and face a join into the header #AK1A, followed by the
  // upper-cased files AK_B1 and AK_FA. All faces of body 1 come before body 2.
  const Case cases[] = {
      {"two bodies, three faces, no parts: six sets",
       {"PREFIX:AK,ak_", "{", "BODY:1,b1", "BODY:2,b2,10,0", "FACE:a,fa", "FACE:b,fb,0,-5", "FACE:c,fc", "}"},
       {"#AK1A", "AK_B1", "AK_FA", "#AK1B", "AK_B1", "AK_FB,0,-5", "#AK1C", "AK_B1", "AK_FC",
        "#AK2A", "AK_B2,10,0", "AK_FA", "#AK2B", "AK_B2,10,0", "AK_FB,0,-5", "#AK2C", "AK_B2,10,0", "AK_FC"}},
      {"faces, parts and second parts; empty part files leave their lines out",
       {"PREFIX:Y,y", "{", "BODY:1,b", "FACE:s,f", "PARTS:x,p,3,4", "PARTS:n,", "PARTS2:q,q2", "}"},
       {"#Y1SXQ", "YB", "YF", "YP,3,4", "YQ2", "#Y1SNQ", "YB", "YF", "YQ2"}},
      {"parts without faces keep even an empty part line",
       {"PREFIX:C,c", "{", "BODY:1,b", "PARTS:x,", "PARTS:y,py", "}"},
       {"#C1X", "CB", "C", "#C1Y", "CB", "CPY"}},
      {"a block without bodies gives nothing",
       {"{", "FACE:a,fa", "}"}, {}},
      {"hand-written sets, comments and ignored stretches",
       {"#RULE_SPR", "#hand", "pic,1,2", "; note", "x // y", "PASS_START", "#gone", "{", "BODY:1,b", "}",
        "PASS_END", "#END"},
       {"#RULE_SPR", "#HAND", "PIC,1,2", "PASS_END", "#END"}},
      {"lines inside a block that are no keyword are ignored; a body alone gives no set",
       {"{", "BODY:1,b", "#stray", "}", "{", "BODY:2,c", "FACE:f,g", "}"}, {"#2F", "C", "G"}},
  };
  for (const Case& c : cases) EXPECT_EQ(expand(c.in), c.out) << c.what;
}

TEST(SetDefinitions, PrefixesAndBodiesGrowAcrossBothKinds) {
  expand({"PREFIX:AK,ak_", "{", "BODY:1,b1", "BODY:2,b2", "FACE:a,fa", "}", "PREFIX:YU,yu_", "{", "BODY:9,b", "FACE:a,f",
          "}"},
         0);
  // The second call adds to what kind 0 left, so BG gets index 2, and prefixBodies uses the same
  // indexes.
  expand({"PREFIX:BG,bg_", "{", "BODY:1,sky", "PARTS:n,", "}"}, 1);
  EXPECT_EQ(gSets.prefixes, (Lines{"AK", "YU", "BG"}));
  ASSERT_EQ(gSets.prefixBodies.size(), 3u);
  EXPECT_EQ(gSets.prefixBodies[0], (Lines{"1", "2"}));
  EXPECT_EQ(gSets.prefixBodies[2], (Lines{"1"}));
  EXPECT_EQ(gSets.backgroundSets, (Lines{"#BG1N", "BG_SKY", "BG_"}));
  // gSets is global and outlives this test.
  resetSetDefinitions();
}

TEST(SetDefinitions, NamesStopAtTheEndMarkAndSkipRuleLines) {
  Lines list = {"#RULE_SPR2", "#A", "PIC", "#B", "#END", "#C"};
  // PIC has no # and is passed over; #END stops the scan before #C.
  EXPECT_EQ(collectSetNames(list, 0), (Lines{"#A", "#B"}));
  // For kind 1 the #RULE_SPR line counts as an ordinary name.
  EXPECT_EQ(collectSetNames({"#RULE_BG", "#RULE_SPR", "#X"}, 1), (Lines{"#RULE_SPR", "#X"}));
}
