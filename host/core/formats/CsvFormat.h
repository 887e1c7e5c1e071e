#pragma once

#include "host/core/formats/GraphFormatModule.h"

namespace zvr {

/// The CSV/TSV edge list format module (see GraphFormatRegistry).
const GraphFormatModule& csvFormat();

} // namespace zvr
