// The inputs the fuzz targets (fuzz/) once found faulty, kept in tests/io/fuzz-regressions/READER/:
// each is read again through the one reading entry point and must give a graph or one line of
// error, never a crash (the sanitizer build watches for reads out of bounds and leaks).

#include "host/core/Graph.h"
#include "host/core/GraphFileFormat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

namespace {

struct Reader {
  const char* folder;    // under tests/io/fuzz-regressions/, named as the fuzz target
  const char* extension; // the name the fuzz target gave the bytes: "x.EXT"
};

class FuzzRegressions : public ::testing::TestWithParam<Reader> {};

TEST_P(FuzzRegressions, everyKeptInputReadsOrFailsWithOneLine) {
  const std::filesystem::path folder = std::filesystem::path(ZAVORA_FUZZ_REGRESSIONS_DIR) / GetParam().folder;
  if (!std::filesystem::is_directory(folder)) return; // nothing found for this reader yet
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    zvr::GraphFileInfo info;
    std::unique_ptr<zvr::Graph> graph(
        zvr::importGraphBytes(bytes, std::string("x.") + GetParam().extension, error, &info));
    if (graph) continue;
    EXPECT_FALSE(error.empty()) << "refused without a word";
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

INSTANTIATE_TEST_SUITE_P(Readers, FuzzRegressions,
                         ::testing::Values(Reader{"dot", "dot"}, Reader{"graphml", "graphml"}, Reader{"gml", "gml"},
                                           Reader{"pajek", "net"}, Reader{"gexf", "gexf"}, Reader{"json", "json"},
                                           Reader{"csv", "csv"}),
                         [](const ::testing::TestParamInfo<Reader>& info) { return std::string(info.param.folder); });

} // namespace
