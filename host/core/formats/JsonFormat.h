#pragma once

#include "host/core/formats/GraphFormatModule.h"

namespace zvr {

/// The node-link and Cytoscape JSON format module (see GraphFormatRegistry).
const GraphFormatModule& jsonFormat();

} // namespace zvr
