#pragma once

#include "host/core/formats/GraphFormatModule.h"

namespace zvr {

/// The GEXF format module (see GraphFormatRegistry).
const GraphFormatModule& gexfFormat();

} // namespace zvr
