/*
 * Decides what the update views show and allow, as functions of the phase, the known release and
 * whether this build can install it. The popover's body, the card's click and the About pane's
 * offer all rest on refused(), which separates a final refusal from a failure worth retrying. The
 * remaining functions compose the texts, most of them translated here.
 */
#include "settings/update/UpdateRules.h"

#include "core/Localization.h"
#include "session/update/UpdateError.h"

namespace lorvane::UpdateRules {

namespace {

// How to get a new version where this build cannot install it, by the way this copy was installed.
constexpr char kPackagedUpdate[] = "Lorvane cannot update itself on this computer. Install the new version’s "
                                   "package the way you installed this one.";
constexpr char kBuiltUpdate[] = "Lorvane cannot update itself on this computer. Build and install the new "
                                "version the way you installed this one.";

} // namespace

Body body(const UpdatePhase& phase, bool selfInstalls)
{
    // Tested before the phase, so a build that cannot install shows the manual text whatever the
    // phase says.
    if (!selfInstalls)
        return Body::manual;
    switch (phase.kind()) {
    case UpdatePhase::Kind::idle:
    case UpdatePhase::Kind::downloading:
        return Body::downloading;
    case UpdatePhase::Kind::installing:
        return Body::installing;
    case UpdatePhase::Kind::failed:
        return refused(phase) ? Body::refused : Body::failed;
    }
    // Reached only by a value outside the listed kinds.
    return Body::downloading;
}

bool refused(const UpdatePhase& phase)
{
    if (phase.kind() != UpdatePhase::Kind::failed)
        return false;
    // The installer refuses a version when the copy it unpacked fails the signature check, or when the
    // running copy is not one it can replace in place. Neither changes by downloading the image again.
    const QString& message = phase.message();
    // A refusal is recognised by its text, so the phase must carry description() unchanged and
    // untranslated; the popover translates it only for display. A message altered on the way would
    // count as an ordinary failure and bring back the retry.
    return message == UpdateError(UpdateError::Kind::signature).description() ||
           message == UpdateError(UpdateError::Kind::location).description();
}

bool cardEnabled(const UpdatePhase& phase)
{
    return !phase.inProgress();
}

bool cardSpins(const UpdatePhase& phase)
{
    return phase.inProgress();
}

bool cardInstalls(const UpdatePhase& phase, bool selfInstalls)
{
    return selfInstalls && !phase.inProgress() && !refused(phase);
}

bool offersUpdate(const std::optional<ReleaseInfo>& update, const UpdatePhase& phase, bool selfInstalls)
{
    if (!update || !selfInstalls)
        return false;
    const UpdatePhase::Kind kind = phase.kind();
    // Kinds other than idle and failed give no offer, so a running download or installation
    // withdraws it.
    return kind == UpdatePhase::Kind::idle || (kind == UpdatePhase::Kind::failed && !refused(phase));
}

bool checkEnabled(bool checking, const UpdatePhase& phase)
{
    return !checking && !phase.inProgress();
}

QString status(bool checking, const std::optional<ReleaseInfo>& update, const std::optional<UpdateLookup>& lookup)
{
    if (checking)
        return QStringLiteral("Checking for updates\u2026");
    // A known release comes before the last lookup, so a later unreachable check does not hide it.
    // The prefix is translated on its own because the version number is no part of the translation
    // key.
    if (update)
        return lorvane::tr(QStringLiteral("A new version is available:")) + QLatin1Char(' ') + update->version;
    if (lookup && lookup->kind() == UpdateLookup::Kind::current)
        return QStringLiteral("Lorvane is up to date.");
    if (lookup && lookup->kind() == UpdateLookup::Kind::unreachable)
        return QStringLiteral("Could not check for updates. Check your connection and try again.");
    // Reached when no release is known and the lookup is absent or of neither kind above.
    return QStringLiteral("Check whether a newer version is available.");
}

QString popoverTitle(const QString& version, bool selfInstalls)
{
    return cardTitle(selfInstalls) + QStringLiteral(" \u00b7 ") + version;
}

QString cardTitle(bool selfInstalls)
{
    return lorvane::tr(selfInstalls ? QStringLiteral("Update Lorvane") : QStringLiteral("Update available"));
}

QString cardName(const QString& version, bool selfInstalls)
{
    return cardTitle(selfInstalls) + QStringLiteral(", ") + versionLine(version);
}

QString versionLine(const QString& version)
{
    return lorvane::tr(QStringLiteral("Version")) + QLatin1Char(' ') + version;
}

QString manualUpdate(bool packaged)
{
    // The packaged text holds a typographic apostrophe, so the bytes must be read as UTF-8; read
    // as Latin-1, the key would no longer match its translation.
    return lorvane::tr(QString::fromUtf8(packaged ? kPackagedUpdate : kBuiltUpdate));
}

} // namespace lorvane::UpdateRules
