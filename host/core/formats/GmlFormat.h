#pragma once

#include "host/core/formats/GraphFormatModule.h"

namespace zvr {

/// The GML format module (see GraphFormatRegistry).
const GraphFormatModule& gmlFormat();

} // namespace zvr
