/*
 * Resolves a theme preference to dark or light; matching is case-sensitive, so "Dark" means light.
 */
#include "platform/Appearance.h"

namespace lorvane {

bool Appearance::darkFor(const QString& theme, bool desktopDark)
{
    if (theme == QLatin1String("system"))
        return desktopDark;
    return theme == QLatin1String("dark");
}

} // namespace lorvane
