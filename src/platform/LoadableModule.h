#pragma once

#include <QString>

#include <optional>
#include <type_traits>

// Parts of the program that bring heavy libraries with them (text recognition, the PDF reader) are modules of
// their own, loaded beside the program on first use. Each module has one entry point, a function taking nothing
// and returning a table of functions whose first member is the table's version, so that a stale module is
// refused rather than called.
namespace lorvane::LoadableModule {

/// Why a module cannot be used.
enum class Failure {
    /// The file is not there, or is not a library that loads.
    missing,
    /// The library has no entry point of that name.
    noEntryPoint,
    /// The entry point handed back nothing, or a table of another version.
    otherVersion,
};

/// What loading a module gave: its table, or why there is none.
struct Loaded
{
    const void* table = nullptr;
    std::optional<Failure> failure;
};

/// The folder of the running program (also of the tests and benchmarks), with or without an application object.
QString programFolder();

/// Loads the library at `path`, calls its entry point and keeps the table it returns when its version is
/// `version`. The library stays loaded for the life of the process.
Loaded load(const QString& path, const char* entryPoint, int version);

/// The table of the module at `relativePath` from the program's folder, or null when it cannot be used.
template <typename Table>
const Table* besideProgram(const char* relativePath, const char* entryPoint, int version)
{
    // The version is read as the table's first member.
    static_assert(std::is_standard_layout_v<Table> && std::is_same_v<decltype(Table::version), int>);
    const QString path = programFolder() + QLatin1Char('/') + QString::fromLatin1(relativePath);
    return static_cast<const Table*>(load(path, entryPoint, version).table);
}

} // namespace lorvane::LoadableModule
