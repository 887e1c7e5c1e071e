#pragma once

#include "host/core/formats/GraphFormatModule.h"

namespace zvr {

/// The GraphML format module (see GraphFormatRegistry).
const GraphFormatModule& graphmlFormat();

} // namespace zvr
