#pragma once

// The colour scheme as a value of the views' data tables, declared once for all of them (see MetaTypes.h).
#include "views/brand/palette/Brand.h"

#include <QMetaType>

Q_DECLARE_METATYPE(lorvane::ColorScheme)
