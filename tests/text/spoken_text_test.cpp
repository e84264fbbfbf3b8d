// What self-voicing hands to the synthesiser for a message line: the markup taken out, ruby read
// as its reading in place of the kanji it stands over, a NAME tag read as the name.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "text/spoken_text.h"

TEST(SpokenText, MarkupIsTakenOutAndRubyIsReadAsItsReading) {
  struct Case {
    const char* line;
    const char* spoken;
    const char* what;
  } cases[] = {
      {"最終のバス[C FDA]潮の匂い[C FFF]がした。", "最終のバス潮の匂いがした。", "colour tags"},
      {"白い[~とうだい]灯台が見える。", "白いとうだいが見える。", "ruby in place of its kanji"},
      {"[~ろくじゅうねん]六十年、一晩も。", "ろくじゅうねん、一晩も。", "ruby over a run of kanji ends at the kana"},
      {"[~と　う だい]灯台", "とうだい", "the spaces the drawing skips"},
      {"[~ひとびと]人々が", "ひとびとが", "々 belongs to the kanji run"},
      {"[~るび]かなの上", "かなの上", "no kanji after it: the base is read as written"},
      {"[~]灯台", "灯台", "an empty ruby reads the base"},
      {"[~ゾウ]象の", "ゾウの", "a trail byte like ] inside the ruby does not end it"},
      {"一行目\\n二行目\\N三", "一行目二行目三", "line breaks"},
      {"[NAME ナナ]「こんにちは」", "ナナ「こんにちは」", "a NAME tag says its name"},
      {"[name ゲン]「よう」", "ゲン「よう」", "in any letter case"},
      {"[cv nana02]「ねえ」[W 300][U][=][|][P]おわり", "「ねえ」おわり", "voice, waits and page break"},
      {"[SE bell][BG bg_dusk,5][SPR 1,#A][FACE #F][MANP m,1][S 40][E 2][F 1]鐘", "鐘", "scene and layout tags"},
      {"あ[x", "あ", "an unclosed bracket goes with the byte after it"},
      {"", "", "an empty line"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platCp932ToUtf8(spokenText(platUtf8ToCp932(c.line))), c.spoken) << c.what;
}
