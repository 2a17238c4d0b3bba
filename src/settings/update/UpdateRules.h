#pragma once

#include "session/update/ReleaseInfo.h"
#include "session/update/UpdateLookup.h"
#include "session/update/UpdatePhase.h"

#include <QString>

#include <optional>

namespace lorvane {

/// The rules of the update card, its popover and the About pane's Updates group, from what the state
/// publishes about the update. Pure.
namespace UpdateRules {

/// What the card's popover shows under its title.
enum class Body {
    /// A spinner and "Downloading the update…", also before the phase has left idle.
    downloading,
    /// A spinner and the installing text.
    installing,
    /// The failure's message in red and "Try again".
    failed,
    /// The installer refused this version: the same refusal would come back after every new download, so
    /// the popover shows the message and offers no retry.
    refused,
    /// This build cannot install a new version: the popover says how to get it instead, and nothing is
    /// downloaded.
    manual,
};

/// `selfInstalls`: whether this build can install a new version itself (`AppUpdate::canInstall`).
Body body(const UpdatePhase& phase, bool selfInstalls);

/// Whether the installer refused the downloaded version, as opposed to a failure that a new attempt may get
/// past (a lost connection, a job still running). A refusal comes back for the same release every time.
bool refused(const UpdatePhase& phase);

/// The card reacts to clicks except while a download or installation runs.
bool cardEnabled(const UpdatePhase& phase);
/// The card shows a spinner instead of its arrow while a download or installation runs.
bool cardSpins(const UpdatePhase& phase);
/// A click on the card starts an installation, unless the installer already refused this version or this
/// build cannot install one: then it only opens the popover.
bool cardInstalls(const UpdatePhase& phase, bool selfInstalls);

/// "Update Lorvane" in the About pane: while a release is known and the phase is idle or failed, but not
/// after the installer refused it, nor where this build cannot install it.
bool offersUpdate(const std::optional<ReleaseInfo>& update, const UpdatePhase& phase, bool selfInstalls);
/// "Check for updates" is disabled while a check, a download or an installation runs.
bool checkEnabled(bool checking, const UpdatePhase& phase);

/// The status line of the About pane, the first that applies: checking, a release known, up to date,
/// unreachable, no outcome yet. In English, except the version prefix, which is translated here as the
/// sentence it opens; the pane passes the whole text through `tr` once more.
QString status(bool checking, const std::optional<ReleaseInfo>& update, const std::optional<UpdateLookup>& lookup);

/// The popover's title: "Update Lorvane · 1.4.0", translated.
QString popoverTitle(const QString& version, bool selfInstalls = true);
/// The card's title, translated: "Update Lorvane", or "Update available" where this build cannot install it.
QString cardTitle(bool selfInstalls);
/// The card's accessible name: its title, a comma and the version line, translated.
QString cardName(const QString& version, bool selfInstalls = true);
/// The card's second line: "Version 1.4.0", translated.
QString versionLine(const QString& version);
/// How to get a new version that this build cannot install, by the way this copy was installed (`packaged`:
/// by the system's package manager), translated.
QString manualUpdate(bool packaged);

} // namespace UpdateRules

} // namespace lorvane
