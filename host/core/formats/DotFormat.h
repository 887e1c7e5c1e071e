#pragma once

#include "host/core/formats/GraphFormatModule.h"

namespace zvr {

/// The DOT format module (see GraphFormatRegistry).
const GraphFormatModule& dotFormat();

} // namespace zvr
