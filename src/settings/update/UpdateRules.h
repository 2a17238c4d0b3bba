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
    /// the popover says so in plain words and offers no retry.
    refused,
};

Body body(const UpdatePhase& phase);

/// Whether the installer refused the downloaded version, as opposed to a failure that a new attempt may get
/// past (a lost connection, a job still running). A refusal comes back for the same release every time.
bool refused(const UpdatePhase& phase);

/// The card reacts to clicks except while a download or installation runs.
bool cardEnabled(const UpdatePhase& phase);
/// The card shows a spinner instead of its arrow while a download or installation runs.
bool cardSpins(const UpdatePhase& phase);
/// A click on the card starts an installation, unless the installer already refused this version: then it
/// only shows the refusal again.
bool cardInstalls(const UpdatePhase& phase);

/// "Update Lorvane" in the About pane: while a release is known and the phase is idle or failed, but not
/// after the installer refused it.
bool offersUpdate(const std::optional<ReleaseInfo>& update, const UpdatePhase& phase);
/// "Check for updates" is disabled while a check, a download or an installation runs.
bool checkEnabled(bool checking, const UpdatePhase& phase);

/// The status line of the About pane, the first that applies: checking, a release known, up to date,
/// unreachable, no outcome yet. In English, except the version prefix, which is translated here as the
/// sentence it opens; the pane passes the whole text through `tr` once more.
QString status(bool checking, const std::optional<ReleaseInfo>& update, const std::optional<UpdateLookup>& lookup);

/// The popover's title: "Update Lorvane · 1.4.0", translated.
QString popoverTitle(const QString& version);
/// The card's accessible name: "Update Lorvane, Version 1.4.0", translated.
QString cardName(const QString& version);
/// The card's second line: "Version 1.4.0", translated.
QString versionLine(const QString& version);
/// What the popover says when the installer refused the new version, translated.
QString refusal();

} // namespace UpdateRules

} // namespace lorvane
