// Reading "seltree": the layout lines (EXIT, PAGE, DESC1..3) and the node lines.
#include <cstring>

#include "base/field_rules.h"
#include "base/script_errors.h"
#include "base/variables.h"
#include "extras/selection_tree.h"

namespace {

// The marks that start a node line (Shift-JIS), in kind order: "●", "▲", "○", "・".
const char* const kMarks[4] = {"\x81\x9c", "\x81\xa3", "\x81\x9b", "\x81\x45"};

// A line shorter than the prefix simply compares unequal, so no length check is needed first.
bool startsWith(const std::string& line, const char* prefix) {
  return line.compare(0, std::strlen(prefix), prefix) == 0;
}

bool leadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The result matches TreeNodeKind, and 0 means the line starts with none of the marks, which makes
// readSelectionTree pass over it.
int nodeKind(const std::string& line) {
  for (int k = 0; k < 4; ++k)
    if (startsWith(line, kMarks[k])) return k + 1;
  return 0;
}

TreeNode readNode(const std::string& line, int kind) {
  // Each mark is two bytes long and nodeKind has already matched one, so the cut stays inside the
  // line.
  const std::string rest = line.substr(2);
  TreeNode n;
  n.kind = kind;
  n.flag = fieldNumber(rest, 0);
  n.x = fieldNumber(rest, 1);
  n.y = fieldNumber(rest, 2);
  n.label = fieldText(rest, 3);
  n.target = fieldText(rest, 4);
  n.picture = fieldText(rest, 5);
  n.pictureX = fieldNumber(rest, 6);
  n.pictureY = fieldNumber(rest, 7);
  return n;
}

}  // namespace

std::vector<std::string> treeLabelLines(const std::string& label) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < label.size(); ++i) {
    unsigned char c = (unsigned char)label[i];
    // The second byte of a Shift-JIS character can equal the backslash, so pairs are copied whole;
    // otherwise such a character followed by "N" would break the line. A lead byte that ends the
    // label is copied alone.
    if (leadByte(c) && i + 1 < label.size()) {
      lines.back() += label.substr(i, 2);
      ++i;
      continue;
    }
    if (c == '\\' && i + 1 < label.size() && label[i + 1] == 'N') {
      // Styles hold kTreeLabelLines entries per level and drawLabels indexes them by line number,
      // so no more lines than that may be returned.
      if (lines.size() == kTreeLabelLines) break;  // a sixth line and after are not drawn
      lines.emplace_back();
      ++i;
      continue;
    }
    lines.back() += (char)c;
  }
  return lines;
}

TreeDefinition readSelectionTree(const std::vector<std::string>& lines, bool full) {
  TreeDefinition d;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    if (startsWith(line, "EXIT:")) {
      for (int i = 0; i < 4; ++i) d.exit[i] = fieldNumber(line, 1 + i);
    } else if (startsWith(line, "PAGE:")) {
      for (int i = 0; i < 4; ++i) d.arrows[i] = fieldNumber(line, 1 + i);
      for (int j = 0; j < kTreePageButtons; ++j) {
        // Button j takes fields 5 + 2j and 6 + 2j, so the first uses 5 and 6 and the tenth 23 and
        // 24. The later field of the pair is tested, so a pair cut off after its x does not count
        // as given.
        d.pageGiven[j] = fieldTextOrEnd(line, 6 + 2 * j) != std::string(kEndOfList);
        d.pageAt[j][0] = fieldNumber(line, 5 + 2 * j);
        d.pageAt[j][1] = fieldNumber(line, 6 + 2 * j);
      }
    } else if (startsWith(line, "DESC")) {
      // "DESC2" gives index 1, the scene groups' level; any other character after "DESC" than 1 to
      // 3 falls back to index 0.
      int level = line.size() > 4 && line[4] >= '1' && line[4] <= '3' ? line[4] - '1' : 0;
      for (int k = 0; k < kTreeLabelLines; ++k) {
        TreeTextStyle& s = d.styles[level][k];
        s.x = fieldNumber(line, 1 + 3 * k);
        s.y = fieldNumber(line, 2 + 3 * k);
        s.size = fieldNumber(line, 3 + 3 * k);
      }
    } else if (int kind = nodeKind(line)) {
      // Nodes past the limit are only counted, so their E flags stay as they were even with full.
      if ((int)d.nodes.size() >= kTreeNodeLimit) {
        ++d.dropped;
        continue;
      }
      TreeNode n = readNode(line, kind);
      // Must come before the flag is read below, so that the node counts as visible.
      if (full) setFlagE(n.flag, true);
      n.visible = flagE(n.flag);
      d.nodes.push_back(std::move(n));
    }
  }
  if (d.dropped > 0)
    reportScriptError("seltree: " + std::to_string(d.dropped) + " nodes past " + std::to_string(kTreeNodeLimit) +
                      " left out");
  if (full) return d;
  // Points into d.nodes, which must not grow during this loop. A group followed by three scenes,
  // two of them visible, ends with children 3 and seenChildren 2.
  TreeNode* owner = nullptr;
  for (TreeNode& n : d.nodes) {
    if (n.kind != kTreeScene) {
      owner = &n;
      continue;
    }
    // Scenes ahead of the first chapter, page break or group belong to no node and are not
    // counted.
    if (!owner) continue;
    ++owner->children;
    if (n.visible) ++owner->seenChildren;
  }
  return d;
}
