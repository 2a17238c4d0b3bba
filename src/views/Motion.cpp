/*
 * Remembers the desktop's wish for less motion and combines it with the user's preference afresh
 * at each question.
 */
#include "views/Motion.h"

#include "core/Preferences.h"

namespace lorvane::Motion {

namespace {

bool g_systemReduced = false;

} // namespace

void setSystemReduced(bool reduced)
{
    g_systemReduced = reduced;
}

bool systemReduced()
{
    return g_systemReduced;
}

bool reduced()
{
    return g_systemReduced || Preferences::disableAnimations();
}

} // namespace lorvane::Motion
