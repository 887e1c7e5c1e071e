// Colour names in a DOT file resolved in the element's colour scheme, or the graph's, as
// Graphviz's own tables have them.
#include "host/core/ColorProperty.h"
#include "host/core/DotImport.h"
#include "host/core/Graph.h"
#include "host/core/PropertyNames.h"
#include "tests/core/MessageCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zvr {
namespace {

// One row of the table: a DOT text and the colours its first node and its one edge must end up
// with. The flag works both ways, so a row that expects no warning fails if one is given.
struct SchemeCase {
  const char* name;
  const char* dot; // node a is filled, edge a -> b coloured
  Color fill, edgeColor;
  bool warned; // a colour that names nothing: said, the default kept
};

class ColorSchemes : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(ColorSchemes, namesResolveInTheirScheme) {
  // Set up before the import so that a warning raised while the text is read is caught.
  test::MessageCapture messages;
  std::string error;
  std::unique_ptr<Graph> g(importDotString(GetParam().dot, error, nullptr, "case.dot"));
  // Stops the test here on a failed import, since the lines below dereference the graph.
  ASSERT_TRUE(g) << error;
  auto* colors = g->getProperty<ColorProperty>(propertyNames::COLOR);
  // Node 0 is a because each text names it first; a "node [...]" statement only sets defaults and
  // takes no index.
  EXPECT_EQ(colors->getNodeValue(node(0)), GetParam().fill);
  EXPECT_EQ(colors->getEdgeValue(edge(0)), GetParam().edgeColor);
  EXPECT_EQ(messages.contains("colours could not be read"), GetParam().warned);
}

// The first two are entries 3 and 9 of blues9. The last two are what a filled node and an edge
// show when no colour was given or none could be read.
const Color BLUES9_3(198, 219, 239, 255), BLUES9_9(8, 48, 107, 255), RED(255, 0, 0, 255);
const Color CRIMSON(220, 20, 60, 255), LIGHT_GREY(211, 211, 211, 255), EDGE_DEFAULT(64, 64, 64, 255);

// In elementBeforeGraph the node's blues9 wins over the graph's greens9, so 3 gives (198, 219,
// 239), while red is no greens9 entry and still resolves as a plain name. In aListTakesItsFirst,
// "9;0.5:red" is cut at the colon and its weight dropped, leaving 9, which gives (8, 48, 107); its
// colorscheme comes after the colour, so the result must not depend on attribute order. The row
// names become test names, so they must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, ColorSchemes,
    ::testing::Values(
        SchemeCase{"x11ByDefault", "digraph { a [style=filled, fillcolor=red]; a -> b [color=crimson] }", RED, CRIMSON,
                   false},
        SchemeCase{"schemeInTheName", "digraph { a [style=filled, fillcolor=\"/blues9/3\"]; a -> b [color=\"/blues9/9\"] }",
                   BLUES9_3, BLUES9_9, false},
        SchemeCase{"elementScheme",
                   "digraph { a [style=filled, colorscheme=blues9, fillcolor=3]; a -> b [colorscheme=blues9, color=9] }",
                   BLUES9_3, BLUES9_9, false},
        SchemeCase{"defaultsCarryTheScheme",
                   "digraph { node [colorscheme=blues9]; edge [colorscheme=blues9]; a [style=filled, fillcolor=3];"
                   " a -> b [color=9] }",
                   BLUES9_3, BLUES9_9, false},
        SchemeCase{"graphScheme", "digraph { colorscheme=blues9; a [style=filled, fillcolor=3]; a -> b [color=9] }",
                   BLUES9_3, BLUES9_9, false},
        SchemeCase{"elementBeforeGraph",
                   "digraph { colorscheme=greens9; a [style=filled, colorscheme=blues9, fillcolor=3]; a -> b [color=red] }",
                   BLUES9_3, RED, false},
        SchemeCase{"svgScheme", "digraph { a [style=filled, colorscheme=svg, fillcolor=crimson]; a -> b }", CRIMSON,
                   EDGE_DEFAULT, false},
        SchemeCase{"x11NamesUnderAnotherScheme", "digraph { a [style=filled, colorscheme=blues9, fillcolor=red]; a -> b }",
                   RED, EDGE_DEFAULT, false},
        SchemeCase{"aListTakesItsFirst",
                   "digraph { a [style=filled, colorscheme=blues9, fillcolor=\"3:9\"]; a -> b [color=\"9;0.5:red\", "
                   "colorscheme=blues9] }",
                   BLUES9_3, BLUES9_9, false},
        // A number beyond the scheme, an unknown scheme: no colour.
        SchemeCase{"beyondTheScheme", "digraph { a [style=filled, colorscheme=blues9, fillcolor=12]; a -> b }",
                   LIGHT_GREY, EDGE_DEFAULT, true},
        SchemeCase{"unknownScheme", "digraph { a [style=filled, colorscheme=nosuch, fillcolor=3]; a -> b }", LIGHT_GREY,
                   EDGE_DEFAULT, true},
        SchemeCase{"numberWithoutAScheme", "digraph { a [style=filled, fillcolor=3]; a -> b }", LIGHT_GREY,
                   EDGE_DEFAULT, true}),
    [](const ::testing::TestParamInfo<SchemeCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace zvr
