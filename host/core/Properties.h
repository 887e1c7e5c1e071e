#pragma once

// Every property class of the core library.
#include "host/core/BooleanProperty.h"
#include "host/core/ColorProperty.h"
#include "host/core/DoubleProperty.h"
#include "host/core/IntegerProperty.h"
#include "host/core/LayoutProperty.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"
