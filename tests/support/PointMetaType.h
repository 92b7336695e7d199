#pragma once

#include "core/support/Geometry.h"

#include <QMetaType>

// Data-driven tests pass points as columns.
Q_DECLARE_METATYPE(tandle::Point)
