// The walk of "_view": the gallery picture list and its seen flags, the scene list, FULLOPEN,
// reading one viewer with every key, the limits and the edge cases of entries.
#include <gtest/gtest.h>

#include "base/variables.h"
#include "extras/viewer.h"
#include "extras/viewer_definition.h"
#include "extras/viewer_lines.h"

using namespace viewerfix;

namespace {

// The viewer lists and the variables outlive a test, so both are cleared before each one, and the
// lists again afterwards.
struct ViewerDefinitionTest : ::testing::Test {
  void SetUp() override {
    clearAllVariables();
    resetViewerLists();
  }
  void TearDown() override { resetViewerLists(); }
};

// A one-viewer file of the given type around some settings and one set.
std::vector<std::string> oneViewer(int type, const std::vector<std::string>& settings,
                                   const std::vector<std::string>& set) {
  // SET:1 announces a single set: the first brace block holds the settings, the second the entries
  // of that set.
  std::vector<std::string> l = {":VIEW_1", "{", "TYPE:" + std::to_string(type), "SET:1"};
  l.insert(l.end(), settings.begin(), settings.end());
  l.push_back("}");
  l.push_back("{");
  l.insert(l.end(), set.begin(), set.end());
  l.push_back("}");
  return l;
}

}  // namespace

// The position in this list is the picture's number, which its seen flag uses. A repeated name is
// not merged: CG_A1 stands at 0 and again at 7, and the count runs on from one set to the next
// (CG_E1 is 9).
TEST_F(ViewerDefinitionTest, GalleryPicturesAreNumberedInFileOrderWithoutMarks) {
  buildViewerLists(galleryLines());
  std::vector<std::string> want = {"CG_A1", "CG_A2", "CG_B1", "#CG_SET", "CG_C1",
                                   "CG_C2", "CG_C3", "CG_A1", "CG_D2",   "CG_E1"};
  EXPECT_EQ(gGalleryPictures, want);
  ASSERT_EQ(gSceneList.size(), 2u);
  EXPECT_EQ(gSceneList[0].target, "SCENE_A");
  EXPECT_EQ(gSceneList[0].flag, 100);
  EXPECT_EQ(gSceneList[1].target, "SCENE_B.PART2");
  EXPECT_EQ(gSceneList[1].flag, 101);
}

// A field can carry several marks, which are combined as bits, and they may stand before or after
// the name. The last case guards double-byte text: only the mark goes, and both bytes of the kana
// stay.
TEST_F(ViewerDefinitionTest, MarksAreTakenOffAField) {
  struct Case { std::string field, name; int marks; } cases[] = {
      {"CG" + kUp, "CG", kMarkUp},       {kDown + "CG", "CG", kMarkDown},
      {"CG" + kRight, "CG", kMarkRight}, {"CG" + kLeft, "CG", kMarkLeft},
      {"CG" + kFit, "CG", kMarkFit},     {"CG" + kFill + kCircle, "CG", kMarkFill | kMarkCircle},
      {"CG", "CG", 0},                   {"\x82\xa0" + kUp, "\x82\xa0", kMarkUp},  // a kana stays
  };
  for (const Case& c : cases) {
    // Starts at a value no case expects, so a result of 0 proves that the call wrote it.
    int marks = -1;
    EXPECT_EQ(withoutMarks(c.field, &marks), c.name) << c.field;
    EXPECT_EQ(marks, c.marks) << c.field;
  }
}

TEST_F(ViewerDefinitionTest, AnEntryKeyZeroTakesTheSlotAfterThePreviousEntry) {
  ViewerDefinition d = readViewerDefinition(galleryLines(), 1);
  ASSERT_TRUE(d.found);
  EXPECT_EQ(d.sets[0].entries[3].thumbnail, "THM_C");
  EXPECT_EQ(d.sets[0].entries[3].total, 3);
  // "0" first in a set is slot 1; after slot 50 it is past the limit and left out.
  std::vector<std::string> set = {"0:T1,P1", "50:T50,P50", "0:T51,P51"};
  buildViewerLists(oneViewer(0, {"GRA:B,H"}, set));
  // The list and the definition are built by separate calls and must agree on which entries count;
  // otherwise picture numbers would shift against the entries that show them.
  EXPECT_EQ(gGalleryPictures, (std::vector<std::string>{"P1", "P50"}));
  d = readViewerDefinition(oneViewer(0, {"GRA:B,H"}, set), 1);
  EXPECT_EQ(d.sets[0].entries[1].thumbnail, "T1");
  EXPECT_EQ(d.sets[0].entries[50].thumbnail, "T50");
}

TEST_F(ViewerDefinitionTest, AViewerWithoutItsHeaderIsNotFound) {
  EXPECT_FALSE(readViewerDefinition(galleryLines(), 6).found);
  std::vector<std::string> l = galleryLines();
  // Renaming the header shows that a viewer is found by the number in its header and not by its
  // place in the file; the type comes from its TYPE line and stays 1.
  for (std::string& s : l)
    if (s == ":VIEW_2") s = ":VIEW_9";
  EXPECT_FALSE(readViewerDefinition(l, 2).found);
  EXPECT_TRUE(readViewerDefinition(l, 9).found);
  EXPECT_EQ(readViewerDefinition(l, 9).type, 1);
  EXPECT_FALSE(readViewerDefinition(galleryLines(), 0).found);  // the shared block is no viewer
}

TEST_F(ViewerDefinitionTest, APictureInTwoEntriesIsUnlockedOnlyThroughItsFirstNumber) {
  buildViewerLists(galleryLines());
  // The lookup ignores case and stops at the first match, so number 7 can't be reached by name.
  EXPECT_EQ(galleryPictureIndex("cg_a1"), 0);
  reportPictureSeen("CG_A1");
  EXPECT_TRUE(seenFlag(0));
  EXPECT_FALSE(seenFlag(7));
  EXPECT_TRUE(flagE(998));
  // Entry states are 1 for nothing seen, 2 for partly seen and 3 for all seen. Entry 1 holds
  // numbers 0 and 1, of which only 0 was reported; LOOP completes the rest.
  ViewerDefinition d = readViewerDefinition(galleryLines(), 1);
  EXPECT_EQ(d.sets[0].entries[1].state, 3);  // CG_A1 seen: with LOOP the whole entry
  EXPECT_EQ(d.sets[0].entries[4].state, 1);  // its own CG_A1 is number 7: nothing seen
  // FULLOPEN reports each name: the second CG_A1 stays locked.
  openAllEntries();
  for (int n = 0; n < 10; ++n) EXPECT_EQ(seenFlag(n), n != 7) << n;
  EXPECT_TRUE(flagE(100));
  EXPECT_TRUE(flagE(101));
}

TEST_F(ViewerDefinitionTest, ANameOutsideTheListSetsNothing) {
  buildViewerLists(galleryLines());
  reportPictureSeen("BG_NOT_LISTED");
  EXPECT_FALSE(flagE(998));
  for (int n = 0; n < 10; ++n) EXPECT_FALSE(seenFlag(n));
}

TEST_F(ViewerDefinitionTest, EntryStatesAndTotalsFollowTheSeenFlags) {
  buildViewerLists(galleryLines());
  // The flags are set by number here, so no name lookup takes part, and the two numbers cover
  // entry 2 completely.
  setSeenFlag(2, true);  // CG_B1 of entry 2
  setSeenFlag(3, true);  // #CG_SET
  ViewerDefinition d = readViewerDefinition(galleryLines(), 1);
  // LOOP: entry 2 is all seen; entries 1, 3 and 4 nothing.
  EXPECT_EQ(d.sets[0].entries[2].state, 3);
  EXPECT_EQ(d.sets[0].entries[1].state, 1);
  EXPECT_EQ(d.sets[0].entries[2].numbers, (std::vector<int>{2, 3}));
  // Numbers run on across sets: the first set takes 0 to 8, so the second one starts at 9.
  EXPECT_EQ(d.sets[1].entries[1].numbers, (std::vector<int>{9}));
  EXPECT_EQ(d.total, 10);
  EXPECT_EQ(d.seen, 2);
}

// Reading a definition is not free of side effects: with LOOP on, an entry with one seen picture
// gets the flags of all its pictures set. Here CG_C2 is number 5, and the read also sets 4 and 6.
TEST_F(ViewerDefinitionTest, LoopUnlocksAWholeEntryAtTheNextOpening) {
  buildViewerLists(galleryLines());
  reportPictureSeen("CG_C2");
  ViewerDefinition d = readViewerDefinition(galleryLines(), 1);
  EXPECT_EQ(d.sets[0].entries[3].state, 3);
  EXPECT_EQ(d.sets[0].entries[3].seen, 3);
  for (int n : {4, 5, 6}) EXPECT_TRUE(seenFlag(n)) << n;
  // Without LOOP the entry stays partly seen.
  clearAllVariables();
  std::vector<std::string> l = galleryLines();
  for (std::string& s : l)
    if (s == "LOOP:1") s = "LOOP:0";
  // The lists built above still serve the name lookup, since clearing the variables removes only
  // the flags. Now 5 alone is set, and the read leaves 4 untouched.
  reportPictureSeen("CG_C2");
  d = readViewerDefinition(l, 1);
  EXPECT_EQ(d.sets[0].entries[3].state, 2);
  EXPECT_FALSE(seenFlag(4));
}

// A scene entry depends on its own E flag and not on a picture number, so this works without
// building the lists first. E101 belongs to the second scene and E100 stays clear, which gives one
// seen out of two.
TEST_F(ViewerDefinitionTest, SceneEntriesAreUnlockedByTheirFlags) {
  setFlagE(101, true);
  ViewerDefinition d = readViewerDefinition(galleryLines(), 2);
  EXPECT_EQ(d.sets[0].entries[1].state, 1);
  EXPECT_EQ(d.sets[0].entries[2].state, 3);
  EXPECT_EQ(d.sets[0].entries[2].target, "SCENE_B.PART2");
  EXPECT_EQ(d.sets[0].entries[2].caption, "SECOND SCENE");
  EXPECT_EQ(d.sets[0].entries[2].thumbnail, "THM_B");
  EXPECT_EQ(d.total, 2);
  EXPECT_EQ(d.seen, 1);
}

TEST_F(ViewerDefinitionTest, SharedAndViewerKeysAreRead) {
  ViewerDefinition d = readViewerDefinition(galleryLines(), 1);
  EXPECT_EQ(d.type, 0);
  EXPECT_EQ(d.gra, (std::vector<std::string>{"PAGE_BASE", "PAGE_HI"}));
  // A set has a picture list of its own beside the viewer's, and the two may differ in the base
  // picture alone.
  EXPECT_EQ(d.sets[1].gra, (std::vector<std::string>{"PAGE2_BASE", "PAGE_HI"}));
  EXPECT_EQ(d.slotCount, 4);
  EXPECT_EQ(d.slots[3].x, 260);
  EXPECT_EQ(d.thumbWidth, 100);
  EXPECT_EQ(d.thumbHeight, 75);
  EXPECT_EQ(d.viewerTabs[0].left, 560);
  EXPECT_EQ(d.viewerTabs[2].left, 40);
  EXPECT_EQ(d.setTabs[40].left, 180);
  EXPECT_EQ(d.buttons[kBtnNext].left, 560);
  EXPECT_EQ(d.buttons[kBtnTrNext].left, 540);
  EXPECT_EQ(d.buttons[kBtnPlay].left, 580);
  EXPECT_EQ(d.tracks.size(), 4u);
  EXPECT_EQ(d.tracksAt.x, 500);
  EXPECT_EQ(d.plate, "PLATE_PIC");
  EXPECT_EQ(d.plate2, "PLATE2_PIC");
  EXPECT_EQ(d.perNum, "100");
  EXPECT_EQ(d.sabunType, 2);
  EXPECT_EQ(d.sabunPos.x, 96);
  EXPECT_TRUE(d.loop);
  // Track numbers start at 1. All variables are clear here, so a track that has a condition is
  // locked, while one without is open.
  EXPECT_TRUE(trackLocked(d, 2));
  EXPECT_FALSE(trackLocked(d, 1));
  // The header number and the type are independent: viewer 5 has type 4.
  ViewerDefinition c = readViewerDefinition(galleryLines(), 5);
  EXPECT_EQ(c.type, 4);
  ASSERT_EQ(c.backgrounds.size(), 2u);
  EXPECT_EQ(c.backgrounds[1].second, "BG_STREET");
  ASSERT_EQ(c.characters.size(), 2u);
  EXPECT_EQ(c.characters[1].first, "KEN");
  EXPECT_TRUE(c.axisGiven);
  EXPECT_EQ(c.axis[5], 20);
  EXPECT_EQ(c.selY[4], 30);
  EXPECT_EQ(c.selX[2], 590);
  EXPECT_EQ(c.textWindow.left, 560);
  ASSERT_EQ(c.sets.size(), 2u);
  EXPECT_EQ(c.sets[0].bodies.size(), 2u);
  EXPECT_EQ(c.sets[0].faces[1].second, "2");
  EXPECT_EQ(c.sets[1].condition, 60);
  EXPECT_TRUE(c.gra.empty());
}

// BTN_SP2 and TR_PREV write to the same button slot, so whichever line is read last decides it.
// Moving a block within the file can therefore change the button.
TEST_F(ViewerDefinitionTest, ButtonSevenIsTheLaterOfBtnSp2AndTrPrev) {
  // The shared block comes first in the fixture: the viewer's BTN_SP2 wins.
  ViewerDefinition d = readViewerDefinition(galleryLines(), 2);
  EXPECT_EQ(d.buttons[7].left, 10);
  // Shared settings after the viewer: TR_PREV wins.
  std::vector<std::string> l = oneViewer(1, {"BTN_SP2:10,10,20,20"}, {});
  for (const char* s : {":VIEW_0", "{", "TR_PREV:500,400,530,420", "}"}) l.push_back(s);
  EXPECT_EQ(readViewerDefinition(l, 1).buttons[7].left, 500);
}

TEST_F(ViewerDefinitionTest, LinesPastALimitAreLeftOut) {
  // P0 to P501 are 502 names, of which the entry keeps 500. The track line names 21 tracks and
  // keeps 20.
  std::string many = "P0";
  for (int i = 1; i <= 501; ++i) many += ",P" + std::to_string(i);
  std::string tracks = "TRACKS:0,0";
  for (int i = 1; i <= 21; ++i) tracks += ",T" + std::to_string(i);
  // Each limit is tried from both sides where it matters: slot 51 is dropped and 50 kept, tab P41
  // dropped and P40 kept. Entry keys 51 and -1 fall outside the slots.
  std::vector<std::string> l = oneViewer(0, {"51:10,10", "50:20,20", "P41:0,0,9,9", "P40:0,0,8,8", "M10:0,0,9,9"},
                                         {"1:" + many, "51:X,Y", "-1:X,Y"});
  for (const std::string& s : {std::string(":VIEW_0"), std::string("{"), tracks, std::string("TR_LIMITED:21,5"),
                               std::string("}")})
    l.push_back(s);
  ViewerDefinition d = readViewerDefinition(l, 1);
  EXPECT_EQ(d.slotCount, 50);
  EXPECT_EQ(d.setTabs[40].right, 8);
  EXPECT_EQ(d.sets[0].entries[1].total, 500);
  EXPECT_EQ(d.tracks.size(), 20u);
  // The condition given for track 21 has no track to lock and is ignored.
  EXPECT_FALSE(trackLocked(d, 21));
  buildViewerLists(l);
  // Still 500: the pictures of the dropped entries 51 and -1 take no numbers either.
  EXPECT_EQ(gGalleryPictures.size(), 500u);
  // 41 sets: the 41st is left out.
  std::vector<std::string> sets = {":VIEW_1", "{", "TYPE:0", "SET:41", "}"};
  for (int s = 0; s < 41; ++s)
    for (const std::string& x : {std::string("{"), "1:S" + std::to_string(s), std::string("}")}) sets.push_back(x);
  buildViewerLists(sets);
  EXPECT_EQ(gGalleryPictures.size(), 40u);
  EXPECT_EQ(readViewerDefinition(sets, 1).sets.size(), 40u);
}

TEST_F(ViewerDefinitionTest, SeenFlagsPastTheTableAreNeitherSetNorRead) {
  std::vector<std::string> set;
  std::string names = "A0";
  for (int i = 1; i < 400; ++i) names += ",A" + std::to_string(i);
  // 41 entries of 400 pictures: numbers up to 16399.
  std::vector<std::string> l = {":VIEW_1", "{", "TYPE:0", "SET:2", "}"};
  for (int s = 0; s < 2; ++s) {
    l.push_back("{");
    // No GRA line is given, so every field counts as a picture, the first one included. Two sets
    // of 21 entries with 400 names make 16800 numbers, 0 to 16799; the last entry holds 16400 to
    // 16799.
    for (int k = 1; k <= 21; ++k) l.push_back(std::to_string(k) + ":" + names);
    l.push_back("}");
  }
  buildViewerLists(l);
  ASSERT_EQ(gGalleryPictures.size(), 42u * 400);
  EXPECT_FALSE(gallerySeen(16384));
  openAllEntries();  // every name is A0..A399: only the first 400 numbers
  EXPECT_TRUE(seenFlag(399));
  EXPECT_FALSE(seenFlag(400));
  ViewerDefinition d = readViewerDefinition(l, 1);
  EXPECT_EQ(d.sets[1].entries[21].numbers.back(), 16799);
  // All numbers of this entry lie past the flag table, and they must count as unseen instead of
  // being read from whatever follows it.
  EXPECT_EQ(d.sets[1].entries[21].seen, 0);
}

// A number ends at the first character that doesn't fit, so 1X0 reads as 1, and ABC without a
// digit reads as 0. A minus sign is kept, and a leading $ makes it hexadecimal: $10 is 16.
TEST_F(ViewerDefinitionTest, AMalformedNumberReadsByTheFieldRules) {
  ViewerDefinition d = readViewerDefinition(oneViewer(0, {"THM_SIZE:1X0,ABC", "MUSIC:-3", "1:$10,7"}, {}), 1);
  EXPECT_EQ(d.thumbWidth, 1);
  EXPECT_EQ(d.thumbHeight, 0);
  EXPECT_EQ(d.music, -3);
  EXPECT_EQ(d.slots[1].x, 16);
}

TEST_F(ViewerDefinitionTest, EntriesAfterTheLastSetAreIgnored) {
  // SET:1 allows one set, so the block appended below is no second set and its picture gets no
  // number.
  std::vector<std::string> l = oneViewer(0, {}, {"1:A"});
  l.push_back("{");
  l.push_back("1:LATE");
  l.push_back("}");
  buildViewerLists(l);
  EXPECT_EQ(gGalleryPictures, (std::vector<std::string>{"A"}));
}
