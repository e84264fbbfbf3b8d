// zoltkit graph: the demo's story as a page with its graph inline, and that page in a real browser.
#include <unistd.h>

#include <cctype>

#include "kit_test_util.h"
#include "platform/platform.h"

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = (char)std::toupper((unsigned char)c);
  return s;
}

// Every script of the demo that has code (not "#RULE..." definitions), and its labels, as the
// page names them: SCRIPT and SCRIPT:LABEL.
std::vector<std::string> demoNodeNames() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(std::string(ZOLT_SOURCE_DIR) + "/demo/scripts")) {
    std::string text = readFile(e.path().string());
    if (upper(text.substr(0, 5)) == "#RULE") continue;
    std::string script = upper(e.path().stem().string());
    names.push_back(script);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      if (line.empty() || line[0] != ':') continue;
      std::string label = line.substr(1, line.find_first_of(" \t\r;") - 1);
      names.push_back(script + ":" + upper(label));
    }
  }
  return names;
}

struct Graph : ::testing::Test {
  KitTempDir dir;
  std::string page;
  void SetUp() override {
    KitRun r = runKit({"graph", std::string(ZOLT_SOURCE_DIR) + "/demo", dir / "story.html"});
    ASSERT_EQ(r.status, 0) << r.err;
    page = readFile(dir / "story.html");
  }
};

}  // namespace

TEST_F(Graph, ThePageNamesEveryScriptAndLabelOfTheDemoInItsSvg) {
  size_t svgStart = page.find("<svg"), svgEnd = page.find("</svg>");
  ASSERT_NE(svgStart, std::string::npos);
  ASSERT_NE(svgEnd, std::string::npos);
  std::string svg = page.substr(svgStart, svgEnd - svgStart);
  std::vector<std::string> names = demoNodeNames();
  ASSERT_GE(names.size(), 7u);
  for (const std::string& n : names) EXPECT_NE(svg.find(">" + n + "<"), std::string::npos) << n;
  // Both endings' routes, the choice that leads to them with its condition, and the case texts.
  EXPECT_NE(svg.find(">JMP if V4=1<"), std::string::npos);
  EXPECT_NE(svg.find(">if F12=1<"), std::string::npos);
  EXPECT_NE(svg.find("\xE4\xBB\x8A\xE5\xA4\x9C\xE3\x81\xAF\xE5\xAE\xBF\xE3\x81\xB8\xE5\xB8\xB0\xE3\x82\x8B"), std::string::npos)
      << "the case text of the ending at home";
  // Nothing reaches outside the page.
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("href=\"http"), std::string::npos);
  EXPECT_EQ(page.find("src="), std::string::npos);
  EXPECT_EQ(runKit({"graph", "x"}).status, 2);
}

TEST_F(Graph, HeadlessChromiumShowsTheGraph) {
  if (::access("/usr/bin/chromium", X_OK) != 0) GTEST_SKIP() << "chromium is not installed (tools/bootstrap)";
  std::string shot = dir / "shot.png", out;
  int status = runProgram({"/usr/bin/chromium", "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                           "--user-data-dir=" + (dir / "profile"), "--window-size=1400,1800",
                           "--screenshot=" + shot, "file://" + (dir / "story.html")},
                          {"HOME=" + dir.path}, &out, timeLimitMs(90000));
  ASSERT_EQ(status, 0) << out;
  int picture = platPictureLoadFile(shot), w = 0, h = 0;
  ASSERT_GE(picture, 0) << out;
  ASSERT_EQ(platPictureSize(picture, &w, &h), 0);
  EXPECT_EQ(w, 1400);
  // The fills of the script boxes (#d6e4f7) and of the choices (#fff1d6) are on the screen.
  int scripts = 0, choices = 0;
  const uint8_t* px = platPicturePixels(picture);
  for (int i = 0; i < w * h; ++i) {
    const uint8_t* p = px + 4 * i;  // B, G, R, A
    if (p[2] == 0xD6 && p[1] == 0xE4 && p[0] == 0xF7) ++scripts;
    if (p[2] == 0xFF && p[1] == 0xF1 && p[0] == 0xD6) ++choices;
  }
  platPictureFree(picture);
  EXPECT_GT(scripts, 6 * 2000) << "six script boxes";
  EXPECT_GT(choices, 3 * 4000) << "three choices";
}
