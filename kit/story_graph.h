// zoltkit graph SRC OUT.html: the story's scripts, labels, jumps and choices as a page with the
// graph drawn by Graphviz inside it (no network, no script).
#pragma once

#include <string>

struct StoryGraph;

// The graph in Graphviz's dot language.
std::string storyGraphDot(const StoryGraph& graph);
// Reads the source folder, runs dot and writes the page; 0 success, 1 with error.
int writeStoryGraph(const std::string& src, const std::string& outPath, std::string& error);
// zoltkit graph SRC OUT.html; argv[0] is "graph".
int kitGraph(int argc, const char* const* argv);
