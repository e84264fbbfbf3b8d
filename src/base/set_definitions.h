// Sprite and background set definitions: "_sprset" and "_bgset" expanded into flat set lists.
#pragma once

#include <string>
#include <vector>

struct SetDefinitions {
  std::vector<std::string> spriteSets, backgroundSets;    // the expanded lists
  std::vector<std::string> spriteNames, backgroundNames;  // "#" lines up to "#END", rules left out
  std::vector<std::string> prefixes;                      // prefix names in order
  std::vector<std::vector<std::string>> prefixBodies;     // per prefix, its body names
};

extern SetDefinitions gSets;

// Expands definition lines: kind 0 into the sprite set list, kind 1 into the background set list.
// The prefix list starts with the kind 0 call and goes on growing in the kind 1 call.
void expandSetDefinitions(const std::vector<std::string>& lines, int kind);
// The set names of an expanded list: lines up to "#END" that begin with "#", except the two rule
// section lines of that kind.
std::vector<std::string> collectSetNames(const std::vector<std::string>& list, int kind);
// Empties everything (between in-process runs).
void resetSetDefinitions();
