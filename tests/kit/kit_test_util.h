// Running zoltkit commands in-process inside a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "support/test_support.h"

// Lets a test run a kit command inside the test process and look at its exit status and printed
// text. Tests put input and output under a KitTempDir, whose destructor deletes the folder with
// everything in it.
struct KitTempDir {
  std::string path;
  KitTempDir() {
    char t[] = "/tmp/zolt_kit_XXXXXX";
    path = mkdtemp(t) ? t : "";
  }
  ~KitTempDir() { std::filesystem::remove_all(path); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

struct KitRun {
  int status;
  std::string out, err;
};

// Runs "zoltkit ARGS..." and captures what it prints.
inline KitRun runKit(std::vector<std::string> args) {
  args.insert(args.begin(), "zoltkit");
  // The pointers are taken after the insert, because growing the vector may move the strings they
  // point into.
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int status = kitMain((int)argv.size(), argv.data());
  KitRun r;
  r.status = status;
  r.out = testing::internal::GetCapturedStdout();
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

