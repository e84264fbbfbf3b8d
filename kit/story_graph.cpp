/*
 * Turns a story's source into one HTML page with its graph drawn inside. The command hands two
 * paths to writeStoryGraph, which has lintSource fill a StoryGraph, renders that as dot text, lets
 * the external dot program draw it in a temporary folder, and writes the SVG above a table of
 * nodes. Edges name their nodes by index into the node list, so that order ties the pieces
 * together. A failing step returns 1 with the reason in error, and the page is written last, so an
 * earlier failure leaves the output path alone.
 */
#include "story_graph.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lint.h"
#include "output_file.h"
#include "platform/platform.h"

extern char** environ;

namespace {

// Escapes for a double-quoted dot string. A real newline becomes backslash and n, which dot draws
// as a line break, so callers build labels with plain newlines and escape them once at the end.
std::string dotText(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out;
}

std::string htmlText(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Script and label names are stored in CP932 and become UTF-8 here; a script A with label B gives
// "A:B". The result is not escaped, because the drawing and the HTML table need different
// escaping.
std::string nodeName(const StoryNode& n) {
  if (n.kind == "choice") return n.choiceKind + " in " + platCp932ToUtf8(n.script);
  if (n.kind == "after") return "after the choice";
  return platCp932ToUtf8(n.script) + (n.label.empty() ? "" : ":" + platCp932ToUtf8(n.label));
}

// Runs dot on the graph text; 0 with the SVG, 1 with error.
int runDot(const std::string& dot, std::string& svg, std::string& error) {
  // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer to a
  // literal.
  char folder[] = "/tmp/zoltkit_graph_XXXXXX";
  if (!::mkdtemp(folder)) {
    error = "cannot make a temporary folder";
    return 1;
  }
  std::string in = std::string(folder) + "/story.dot", out = std::string(folder) + "/story.svg";
  int status = 1;
  if (writeOutputFile(in, dot, error) == 0) {
    const char* argv[] = {"dot", "-Tsvg", in.c_str(), "-o", out.c_str(), nullptr};
    pid_t pid = 0;
    // posix_spawnp looks dot up in PATH and returns an error number instead of setting errno. No
    // shell takes part, so the paths need no quoting.
    if (::posix_spawnp(&pid, "dot", nullptr, nullptr, (char* const*)argv, environ) != 0) {
      error = "cannot run dot (Graphviz; tools/bootstrap installs it)";
    } else {
      int ws = 0;
      // A signal can end the wait before dot has finished; without the retry, ws would not hold
      // dot's exit status.
      while (::waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
      }
      if (WIFEXITED(ws) && WEXITSTATUS(ws) == 0 && readInputFile(out, svg) == 0) status = 0;
      else error = "dot did not draw the graph";
    }
  }
  ::unlink(in.c_str());
  ::unlink(out.c_str());
  ::rmdir(folder);
  // The removals above also run after a failure. The folder goes last because rmdir only removes
  // an empty one.
  return status;
}

}  // namespace

std::string storyGraphDot(const StoryGraph& g) {
  std::string d =
      "digraph story {\n"
      "  graph [rankdir=TB, fontname=\"IPAGothic\", bgcolor=\"white\", nodesep=0.4, ranksep=0.5];\n"
      "  node [fontname=\"IPAGothic\", fontsize=12, shape=box, style=\"rounded,filled\", fillcolor=\"#eef3fb\", "
      "color=\"#4a6a9a\"];\n"
      "  edge [fontname=\"IPAGothic\", fontsize=10, color=\"#555555\"];\n";
  for (size_t i = 0; i < g.nodes.size(); ++i) {
    const StoryNode& n = g.nodes[i];
    std::string label = nodeName(n) + "\n" + n.file + ":" + std::to_string(n.line) + "\n" +
                        std::to_string(n.words) + (n.words == 1 ? " word" : " words");
    // The style follows the label in the node's own attribute list and overrides the defaults
    // above; other kinds add nothing and stay plain boxes.
    std::string style = n.kind == "script"   ? ", fillcolor=\"#d6e4f7\", penwidth=2"
                        : n.kind == "choice" ? ", shape=diamond, style=filled, fillcolor=\"#fff1d6\", color=\"#b06a00\""
                        : n.kind == "after"  ? ", shape=ellipse, fillcolor=\"#f4f4f4\", color=\"#999999\""
                                             : "";
    // Choices and the points after them are shown without a word count.
    if (n.kind == "choice" || n.kind == "after") label = nodeName(n) + "\n" + n.file + ":" + std::to_string(n.line);
    d += "  n" + std::to_string(i) + " [label=\"" + dotText(label) + "\"" + style + "];\n";
  }
  for (const StoryEdge& e : g.edges) {
    std::string attrs;
    if (e.kind == "CASE") {
      // The choice text stands in Japanese corner brackets, with its condition on a second line.
      std::string text = "\u300c" + e.text + "\u300d";
      if (!e.condition.empty()) text += "\nif " + e.condition;
      attrs = "label=\"" + dotText(text) + "\", color=\"#b06a00\", fontcolor=\"#8a5200\"";
    } else if (e.kind == "NEXT") {
      attrs = "style=dashed, color=\"#999999\"";
    } else {
      std::string text = e.kind + (e.condition.empty() ? "" : " if " + e.condition);
      attrs = "label=\"" + dotText(text) + "\"" + (e.kind == "CALL" || e.kind == "CALL2" ? ", style=dotted" : "");
    }
    d += "  n" + std::to_string(e.from) + " -> n" + std::to_string(e.to) + " [" + attrs + "];\n";
  }
  return d + "}\n";
}

int writeStoryGraph(const std::string& src, const std::string& outPath, std::string& error) {
  std::vector<LintFinding> findings;
  StoryGraph g;
  LintOptions options;
  // Only the graph is wanted from this pass; the findings are collected but not read.
  options.compilerDiagnostics = false;
  if (lintSource(src, options, findings, error, &g) != 0) return 1;
  std::string svg;
  if (runDot(storyGraphDot(g), svg, error) != 0) return 1;
  // The SVG goes inline: drop dot's XML prologue and DOCTYPE, keep the <svg> element.
  size_t at = svg.find("<svg");
  if (at == std::string::npos) {
    error = "dot gave no SVG";
    return 1;
  }
  svg = svg.substr(at);
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>Story of " + htmlText(src) + "</title>\n"
      "<style>body{font-family:sans-serif;margin:16px;color:#222}svg{max-width:100%;height:auto}"
      "table{border-collapse:collapse;margin-top:16px}td,th{border:1px solid #ccc;padding:2px 8px;text-align:left}"
      ".legend span{margin-right:16px}</style>\n</head>\n<body>\n"
      "<h1>Story of " + htmlText(src) + "</h1>\n"
      "<p class=\"legend\"><span>boxes: scripts (bold) and their labels, with the line they start at and the "
      "words up to the next label</span><span>arrows: JMP, CHAIN, GO; dotted: CALL; orange: a choice, with its "
      "text and condition; dashed: play running on into the next label</span></p>\n" +
      svg + "\n<table>\n<tr><th>Node</th><th>Starts at</th><th>Words</th></tr>\n";
  for (const StoryNode& n : g.nodes)
    html += "<tr><td>" + htmlText(nodeName(n)) + "</td><td>" + htmlText(n.file) + ":" + std::to_string(n.line) +
            "</td><td>" + std::to_string(n.words) + "</td></tr>\n";
  html += "</table>\n</body>\n</html>\n";
  return writeOutputFile(outPath, html, error);
}

int kitGraph(int argc, const char* const* argv) {
  if (argc != 3) {
    std::fputs("usage: zoltkit graph SRC OUT.html\n", stderr);
    return 2;
  }
  std::string error;
  if (writeStoryGraph(argv[1], argv[2], error) != 0) {
    std::fprintf(stderr, "zoltkit graph: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
