#pragma once

namespace lorvane {

/// The application's bundle identifier. It is fixed in the program rather than read from the installed
/// files: it names every secret-store item and is the identifier an update must carry.
inline constexpr char kBundleIdentifier[] = "app.lorvane.desktop";

} // namespace lorvane
