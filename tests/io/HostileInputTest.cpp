// Files built to hurt a reader: compression layers and bombs, wide text encodings, sizes that
// hide behind whitespace tricks. Each must read correctly or fail with one clear line, within
// bounded memory.

#include "ReaderTestSupport.h"

#include "host/core/internal/GraphFileBytes.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTextCodec>

using readertest::edgeList;
using readertest::gzipped;
using readertest::nodeList;
using readertest::readAs;

namespace {

const char* const SMALL_GRAPHML =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n"
    "<graph edgedefault=\"directed\"><node id=\"a\"/><node id=\"b\"/><edge source=\"a\" target=\"b\"/></graph>\n"
    "</graphml>\n";

TEST(GzipInput, oneLayerIsReadAndASecondIsRefusedWithoutBlowingUp) {
  const auto once = readAs("g.graphml.gz", gzipped(SMALL_GRAPHML));
  ASSERT_TRUE(once.graph) << once.error;
  EXPECT_TRUE(once.info.compressed);
  EXPECT_EQ(edgeList(once.graph.get()), "a>b");

  const auto twice = readAs("g.graphml.gz", gzipped(gzipped(SMALL_GRAPHML)));
  EXPECT_FALSE(twice.graph);
  EXPECT_NE(twice.error.find("compressed twice"), std::string::npos) << twice.error;
}

TEST(GzipInput, aBombPastTheLimitIsRefusedBeforeItIsInflated) {
  // 64 MiB of zeros deflate to about 64 KB: past the thousandfold ratio.
  const std::string bomb = gzipped(std::string(64u << 20, '\0'), Z_BEST_COMPRESSION);
  ASSERT_LT(bomb.size() * 1000, 64u << 20);
  std::string bytes = bomb, error;
  EXPECT_FALSE(zvr::internal::decodeGraphBytes(bytes, "bomb.gz", error));
  EXPECT_NE(error.find("bomb.gz: the gzip data inflates to more than"), std::string::npos) << error;
  // Several members, each under the ratio on its own, count together.
  const std::string member = gzipped(std::string(1u << 20, 'x'));
  std::string members;
  while (members.size() < 4096) members += member;
  std::string inflated, reason;
  EXPECT_FALSE(zvr::internal::gunzip(members, inflated, reason, 1u << 20));
  EXPECT_TRUE(inflated.empty());
}

TEST(GzipInput, theLimitIsAThousandfoldAndHalfTheFreeMemory) {
  EXPECT_EQ(zvr::internal::inflatedSizeLimit(1000), 1000u * 1000u);
  EXPECT_LT(zvr::internal::inflatedSizeLimit(static_cast<size_t>(1) << 50), static_cast<size_t>(1) << 50);
}

struct WideText {
  const char* name;
  const char* codec;
  const char* mark;
  size_t markLength;
};

std::string encoded(const WideText& w, const std::string& utf8) {
  // Qt's codecs write the mark themselves.
  const QByteArray body = QTextCodec::codecForName(w.codec)->fromUnicode(QString::fromStdString(utf8));
  EXPECT_EQ(std::string(body.constData(), w.markLength), std::string(w.mark, w.markLength));
  return std::string(body.constData(), static_cast<size_t>(body.size()));
}

class WideEncoding : public ::testing::TestWithParam<WideText> {};

TEST_P(WideEncoding, graphmlAndCsvAreDecodedToUtf8) {
  const std::string graphml =
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
      "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n"
      "<graph edgedefault=\"directed\"><node id=\"caf\xC3\xA9\"/><node id=\"\xE6\x97\xA5\"/>"
      "<edge source=\"caf\xC3\xA9\" target=\"\xE6\x97\xA5\"/></graph></graphml>\n";
  const auto g = readAs("wide.graphml", encoded(GetParam(), graphml));
  ASSERT_TRUE(g.graph) << g.error;
  EXPECT_EQ(edgeList(g.graph.get()), "caf\xC3\xA9>\xE6\x97\xA5");

  const auto csv = readAs("wide.csv", encoded(GetParam(), "source,target\n\xC3\xA9t\xC3\xA9,hiver\n"));
  ASSERT_TRUE(csv.graph) << csv.error;
  EXPECT_EQ(edgeList(csv.graph.get()), "\xC3\xA9t\xC3\xA9>hiver");
}

TEST_P(WideEncoding, anInvalidSequenceIsAnError) {
  // A lone high surrogate (UTF-16) or a code point past U+10FFFF (UTF-32); a text ending inside a unit.
  std::string bytes = encoded(GetParam(), "source,target\na,b\n");
  std::string bad;
  if (GetParam().codec[4] == '1') { // UTF-16: D800 in its byte order
    bad = GetParam().codec[6] == 'L' ? std::string("\x00\xD8", 2) : std::string("\xD8\x00", 2);
  } else {
    bad = GetParam().codec[6] == 'L' ? std::string("\x00\x00\x11\x00", 4) : std::string("\x00\x11\x00\x00", 4);
  }
  for (const std::string& tail : {bad + encoded(GetParam(), "\n").substr(GetParam().markLength), std::string("\x0A")}) {
    const auto r = readAs("bad.csv", bytes + tail);
    EXPECT_FALSE(r.graph);
    EXPECT_NE(r.error.find(std::string("invalid ") + GetParam().codec + " text: "), std::string::npos) << r.error;
  }
}

INSTANTIATE_TEST_SUITE_P(Marks, WideEncoding,
                         ::testing::Values(WideText{"utf16le", "UTF-16LE", "\xFF\xFE", 2},
                                           WideText{"utf16be", "UTF-16BE", "\xFE\xFF", 2},
                                           WideText{"utf32le", "UTF-32LE", "\xFF\xFE\x00\x00", 4},
                                           WideText{"utf32be", "UTF-32BE", "\x00\x00\xFE\xFF", 4}),
                         [](const ::testing::TestParamInfo<WideText>& info) { return std::string(info.param.name); });

TEST(ByteOrderMark, aUtf8MarkIsDropped) {
  const auto r = readAs("bom.csv", "\xEF\xBB\xBFsource,target\na,b\n");
  ASSERT_TRUE(r.graph) << r.error;
  EXPECT_EQ(nodeList(r.graph.get()), "a b");
}

} // namespace
