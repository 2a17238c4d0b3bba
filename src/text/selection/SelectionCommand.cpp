/*
 * Compares the preference text exactly, case included; translate never results, as it needs a
 * language the text lacks.
 */
#include "text/selection/SelectionCommand.h"

namespace lorvane {

std::optional<SelectionCommand> SelectionCommand::fromPreference(const std::optional<QString>& preference)
{
    if (preference == QLatin1String("ravizezu"))
        return detect();
    if (preference == QLatin1String("zezurezez"))
        return humanize();
    return std::nullopt;
}

} // namespace lorvane
