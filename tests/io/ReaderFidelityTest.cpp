// What the graph file readers keep of a file: node ids beside attributes of the same name,
// missing values as missing, value types, per-edge directions and the drawing's defaults.

#include "ReaderTestSupport.h"

#include <gtest/gtest.h>

using readertest::readAs;

namespace {

} // namespace
