/*
 * Builds the shared notifier on first use; C++ makes that thread-safe.
 */
#include "core/Notifier.h"

namespace lorvane {

Notifier& Notifier::instance()
{
    static Notifier notifier;
    return notifier;
}

} // namespace lorvane
