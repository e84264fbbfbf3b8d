// The command line of zolt: the folder options.
#include <gtest/gtest.h>

#include "base/options.h"

// Parses one full command line into EngineOptions, then gives each folder option without a value,
// where parsing must fail and name the option, and finally looks for both in the usage text.
TEST(Options, DataAndCacheFoldersAreTakenAndNeedTheirValue) {
  const char* argv[] = {"zolt", "--data-dir", "/d", "--cache-dir", "c", "game"};
  EngineOptions o;
  std::string error;
  ASSERT_TRUE(parseOptions(6, argv, o, error)) << error;
  EXPECT_EQ(o.dataDir, "/d");
  EXPECT_EQ(o.cacheDir, "c");
  EXPECT_EQ(o.gameDir, "game");
  for (const char* option : {"--data-dir", "--cache-dir"}) {
    // The option is the last argument here, so nothing follows it.
    const char* missing[] = {"zolt", option};
    EngineOptions m;
    EXPECT_FALSE(parseOptions(2, missing, m, error)) << option;
    EXPECT_EQ(error, std::string(option) + " needs a value");
  }
  EXPECT_NE(std::string(usageText()).find("--data-dir DIR"), std::string::npos);
  EXPECT_NE(std::string(usageText()).find("--cache-dir DIR"), std::string::npos);
}
