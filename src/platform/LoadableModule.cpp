/*
 * Finds the program's folder and loads a module in stages (library, entry point, table version),
 * giving up at the first that fails with the matching Failure.
 */
#include "platform/LoadableModule.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace lorvane::LoadableModule {

QString programFolder()
{
    // Qt knows the folder only while an application object exists; otherwise the kernel's link to
    // the executable is resolved.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

Loaded load(const QString& path, const char* entryPoint, int version)
{
    // Never unloaded: the tables point into the library.
    QLibrary library(path);
    if (!library.load())
        return {nullptr, Failure::missing};
    using EntryPoint = const void* (*)();
    const auto entry = reinterpret_cast<EntryPoint>(library.resolve(entryPoint));
    if (!entry)
        return {nullptr, Failure::noEntryPoint};
    const void* table = entry();
    if (!table || *static_cast<const int*>(table) != version)
        return {nullptr, Failure::otherVersion};
    return {table, std::nullopt};
}

} // namespace lorvane::LoadableModule
