// zoltkit lint: what a source folder's scripts ask for that the folder does not hold, what
// nothing reaches or uses, and text the message window or a choice button cannot show.
#pragma once

#include <string>
#include <vector>

struct LintFinding {
  std::string file;  // below the source folder, "/" between folders
  int line = 0;      // counted from 1; 0 for the whole file
  bool isError = false;
  std::string message;  // UTF-8
};

// One node of the story: a script, or a label inside one.
struct StoryNode {
  std::string script;  // upper-cased entry name
  std::string label;   // "" for the script itself
  std::string file;    // below the source folder
  int line = 0;        // where it starts, from 1
  int words = 0;       // of its message lines up to the next node (a full-width character is a word)
  std::string kind;    // "script", "label", "choice" (a selection), "after" (where play goes on after one)
  std::string choiceKind;  // SELECT, CLICKMAP, SWITCH or CJMP
};

// An edge: JMP, CHAIN, CALL, CALL2, GO, or a choice case (text and condition).
struct StoryEdge {
  int from = -1, to = -1;  // indexes into the nodes
  std::string kind;        // "JMP", "CHAIN", "CALL", "CALL2", "GO", "CASE"
  std::string text;        // the case text (UTF-8), "" otherwise
  std::string condition;   // the case's or the IF's condition, "" when none
  int line = 0;
};

struct StoryGraph {
  std::vector<StoryNode> nodes;
  std::vector<StoryEdge> edges;
};

struct LintOptions {
  bool compilerDiagnostics = true;  // false in a build, which prints them itself
};

// Checks the source folder; findings come in file and line order. 0 when it could be read
// (findings or not), 1 with error set when the folder is no source folder.
int lintSource(const std::string& src, const LintOptions& options, std::vector<LintFinding>& findings,
               std::string& error, StoryGraph* graph = nullptr);
// "SRC/FILE:LINE: warning: message" (LINE left out when 0).
std::string lintFindingText(const std::string& src, const LintFinding& f);
// The findings as a JSON array of {file, line, severity, message}.
std::string lintFindingsJson(const std::string& src, const std::vector<LintFinding>& findings);
// zoltkit lint [--json] SRC; argv[0] is "lint". 0 no findings, 1 findings, 2 usage.
int kitLint(int argc, const char* const* argv);
