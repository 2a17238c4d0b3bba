#include "session/state/ImportThread.h"

#include <QThreadPool>

namespace lorvane {

QThreadPool& importThread()
{
    // Never deleted: deleting a pool waits for what runs on it.
    static QThreadPool* const pool = [] {
        auto* threads = new QThreadPool;
        threads->setObjectName(QStringLiteral("document import"));
        threads->setMaxThreadCount(1);
        return threads;
    }();
    return *pool;
}

} // namespace lorvane
