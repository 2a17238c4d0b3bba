#pragma once

// Values that the data tables of several tests carry. A type is declared to QMetaType once per unit, and one
// runner compiles several tests in one unit, so the tests share these declarations.
#include "core/jobs/ProcessingActivity.h"
#include "core/document/RichDocument.h"
#include "core/SettingsPane.h"
#include "core/jobs/ToolMode.h"
#include "platform/Permissions.h"

#include <QMetaType>

#include <exception>
#include <optional>

Q_DECLARE_METATYPE(std::exception_ptr)
Q_DECLARE_METATYPE(lorvane::ToolMode)
Q_DECLARE_METATYPE(lorvane::RichDocument)
Q_DECLARE_METATYPE(lorvane::SettingsPane)
Q_DECLARE_METATYPE(lorvane::SelectionShortfall)
Q_DECLARE_METATYPE(std::optional<lorvane::ProcessingActivity>)
