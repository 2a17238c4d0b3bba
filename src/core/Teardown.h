#pragma once

namespace lorvane {

/// Marks the stop requests made while it lives as coming from an owner that is being destroyed.
///
/// A stopped task normally goes on from the event loop, never inside whoever asked it to stop: that caller
/// is in the middle of its own work, replacing a job for one. An owner that is going is another matter: the
/// program destroys its objects after the event loop has ended, so a task left to go on from a later turn
/// of it would stay suspended for good. A waiting task's stop callback asks `active()` and, during a
/// teardown, resumes the task inside the request, while everything the task may touch is still whole.
class Teardown
{
public:
    Teardown();
    ~Teardown();
    Teardown(const Teardown&) = delete;
    Teardown& operator=(const Teardown&) = delete;

    /// Whether a stop requested now, on this thread, comes from an owner that is being destroyed.
    static bool active();
};

} // namespace lorvane
