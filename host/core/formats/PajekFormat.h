#pragma once

#include "host/core/formats/GraphFormatModule.h"

namespace zvr {

/// The Pajek format module (see GraphFormatRegistry).
const GraphFormatModule& pajekFormat();

} // namespace zvr
