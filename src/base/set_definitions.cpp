/*
 * Turns set definition lines into flat lists in which a "#" name line is followed by the component
 * lines that make up the set. expandSetDefinitions() gathers the components of a braced block, and
 * expandBlock() writes out their combinations when the block closes. collectSetNames() then picks
 * the names out of such a list. Run kind 0 before kind 1, because kind 0 empties the prefix lists
 * in gSets that both kinds fill.
 */
#include "base/set_definitions.h"

#include "base/field_rules.h"
#include "base/text_case.h"

SetDefinitions gSets;

namespace {

struct Component {
  std::string name, file;
  int x = 0, y = 0;
};

Component componentOf(const std::string& line) {
  return Component{fieldText(line, 1), fieldText(line, 2), fieldNumber(line, 3), fieldNumber(line, 4)};
}

// A component line: the file, with ",x,y" when either offset is non-zero.
std::string componentLine(const std::string& prefixFile, const Component& c) {
  std::string line = prefixFile + c.file;
  if (c.x != 0 || c.y != 0) line += "," + std::to_string(c.x) + "," + std::to_string(c.y);
  return line;
}

struct Block {
  std::vector<Component> bodies, faces, parts, parts2;
};

// Names join as prefix, body, face, part and second part: 2 bodies, 3 faces, 2 parts and no second
// parts give 12 sets. A block with neither faces nor parts gives none.
void expandBlock(const Block& b, const std::string& prefix, const std::string& file, int prefixIndex,
                 std::vector<std::string>& out) {
  // prefixIndex stays -1 until a PREFIX: line is read, so bodies before it are recorded under no
  // prefix.
  for (const Component& body : b.bodies)
    if (prefixIndex >= 0) gSets.prefixBodies[prefixIndex].push_back(body.name);
  for (const Component& body : b.bodies) {
    std::string stem = "#" + prefix + body.name;
    std::string bodyLine = componentLine(file, body);
    if (b.faces.empty()) {
      for (const Component& p : b.parts) {
        out.push_back(stem + p.name);
        out.push_back(bodyLine);
        out.push_back(componentLine(file, p));  // even when the part names no file
      }
      continue;
    }
    for (const Component& f : b.faces) {
      if (b.parts.empty()) {
        out.push_back(stem + f.name);
        out.push_back(bodyLine);
        out.push_back(componentLine(file, f));
        continue;
      }
      for (const Component& p : b.parts) {
        auto emit = [&](const Component* q) {
          out.push_back(stem + f.name + p.name + (q ? q->name : ""));
          out.push_back(bodyLine);
          out.push_back(componentLine(file, f));
          // A part without a file still lends its name to the set but adds no line.
          if (!p.file.empty()) out.push_back(componentLine(file, p));
          if (q && !q->file.empty()) out.push_back(componentLine(file, *q));
        };
        if (b.parts2.empty()) emit(nullptr);
        for (const Component& q : b.parts2) emit(&q);
      }
    }
  }
}

}  // namespace

void expandSetDefinitions(const std::vector<std::string>& lines, int kind) {
  std::vector<std::string>& out = kind == 0 ? gSets.spriteSets : gSets.backgroundSets;
  out.clear();
  if (kind == 0) {
    gSets.prefixes.clear();
    gSets.prefixBodies.clear();
  }
  std::string prefix, file;
  int prefixIndex = -1;
  bool passing = false, inBlock = false;
  Block block;
  for (const std::string& raw : lines) {
    // Folding here lets keywords match in either case and yields the upper-case lines that
    // collectSetNames() compares exactly.
    std::string line = upperCaseText(raw);
    if (line.find("PASS_START") == 0) passing = true;
    if (line.find("PASS_END") == 0) passing = false;
    if (passing || line.empty()) continue;
    if (line.find("//") != std::string::npos || line[0] == ';') continue;
    if (line[0] == '{') {
      inBlock = true;
      // Component lines outside braces also land in block, so an opening brace has to start from
      // an empty one.
      block = Block();
      continue;
    }
    if (line[0] == '}') {
      // Expansion waits for the closing brace, so body, face and part lines may come in any order
      // relative to each other.
      expandBlock(block, prefix, file, prefixIndex, out);
      inBlock = false;
      block = Block();
      continue;
    }
    if (line.find("PREFIX:") != std::string::npos) {
      prefix = fieldText(line, 1);
      file = fieldText(line, 2);
      gSets.prefixes.push_back(prefix);
      gSets.prefixBodies.emplace_back();
      // Both lists have just grown by one, so this index fits each of them, also when kind 1 adds
      // to what kind 0 left.
      prefixIndex = (int)gSets.prefixes.size() - 1;
    } else if (line.find("BODY:") != std::string::npos) {
      block.bodies.push_back(componentOf(line));
    } else if (line.find("FACE:") != std::string::npos) {
      block.faces.push_back(componentOf(line));
    } else if (line.find("PARTS:") != std::string::npos) {
      block.parts.push_back(componentOf(line));
    } else if (line.find("PARTS2:") != std::string::npos) {
      block.parts2.push_back(componentOf(line));
    } else if (!inBlock) {
      out.push_back(line);
    }
  }
}

std::vector<std::string> collectSetNames(const std::vector<std::string>& list, int kind) {
  const char* rule = kind == 0 ? "#RULE_SPR" : "#RULE_BG";
  const std::string rule2 = std::string(rule) + "2";
  std::vector<std::string> names;
  for (const std::string& line : list) {
    if (line == "#END") break;
    if (!line.empty() && line[0] == '#' && line != rule && line != rule2) names.push_back(line);
  }
  return names;
}

void resetSetDefinitions() { gSets = SetDefinitions(); }
