#include "core/Teardown.h"

namespace lorvane {

namespace {

/// Teardowns nest: an owner may destroy another inside its own destruction.
thread_local int depth = 0;

} // namespace

Teardown::Teardown()
{
    ++depth;
}

Teardown::~Teardown()
{
    --depth;
}

bool Teardown::active()
{
    return depth > 0;
}

} // namespace lorvane
