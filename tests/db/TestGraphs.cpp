/*
 * Builds the text of a DOT digraph from a seed and a few sizes. The nodes are written first, then
 * the edges, and both take their names through the same naming and quoting functions, so edges
 * refer to declared nodes. One random generator feeds every choice: adding, dropping or reordering
 * a pick changes what follows for the same seed.
 */
#include "tests/db/TestGraphs.h"

#include <random>

namespace zvr::test {

namespace {

std::string dotQuoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

} // namespace

std::string generatedName(unsigned int index) {
  if (index == 0) return "hub";
  // Names that SQL or COPY would take for something else if they were spliced in.
  if (index % 17 == 3) return "it's; v" + std::to_string(index);
  if (index % 17 == 5) return "back\\slash \"v" + std::to_string(index) + "\"";
  return "v" + std::to_string(index);
}

std::string generatedDot(const GeneratedGraphShape& shape) {
  std::mt19937 rng(shape.seed);
  // Gives 0 to n - 1; n must not be 0, since the unsigned n - 1 would wrap around.
  auto pick = [&](unsigned int n) { return std::uniform_int_distribution<unsigned int>(0, n - 1)(rng); };
  std::string text = "digraph generated {\n";
  for (unsigned int i = 0; i < shape.nodes; ++i) {
    text += "  " + dotQuoted(generatedName(i));
    if (shape.attributes) {
      text += " [pos=\"" + std::to_string(pick(1000)) + "," + std::to_string(pick(1000)) + "\", weight=" +
              std::to_string(pick(50)) + ".5, kind=" + dotQuoted(pick(2) ? "tab\there" : "plain");
      if (i % 4 == 1) text += ", label=" + dotQuoted("Label of " + generatedName(i));
      text += "]";
    }
    text += ";\n";
  }
  auto edge = [&](unsigned int s, unsigned int t) {
    text += "  " + dotQuoted(generatedName(s)) + " -> " + dotQuoted(generatedName(t));
    if (shape.attributes) text += " [capacity=" + std::to_string(pick(9)) + ", note=" + dotQuoted(pick(2) ? "x" : "new\nline") + "]";
    text += ";\n";
  };
  for (unsigned int i = 0; i < shape.edges; ++i) {
    const unsigned int s = pick(shape.nodes);
    const unsigned int t = pick(8) == 0 ? s : pick(shape.nodes); // self-loops
    edge(s, t);
    // The twin picks its own attributes, so the two may differ in them.
    if (pick(6) == 0) edge(s, t); // multi-edges
    // Hub edges spread through the file, so that the hub's lists interleave with the others.
    if (shape.hubEdges && i < shape.hubEdges) {
      // The 1 + keeps the hub from being its own neighbour, and needs at least two nodes.
      const unsigned int other = 1 + pick(shape.nodes - 1);
      if (i % 2) edge(0, other);
      else edge(other, 0);
    }
  }
  // Runs only when hubEdges exceeds edges: with 200 and 150 it adds the last 50.
  for (unsigned int i = shape.edges; i < shape.hubEdges; ++i) {
    const unsigned int other = 1 + pick(shape.nodes - 1);
    if (i % 2) edge(0, other);
    else edge(other, 0);
  }
  return text + "}\n";
}

} // namespace zvr::test
