#include "settings/update/UpdateRules.h"

#include "core/Localization.h"
#include "session/update/UpdateError.h"

namespace lorvane::UpdateRules {

namespace {

// What this build's installer refusing a version means for the user, and what to do instead.
constexpr char kRefusal[] = "Lorvane cannot replace itself on this computer, so the update was not installed. "
                            "Install the new version the same way you installed Lorvane.";

} // namespace

Body body(const UpdatePhase& phase)
{
    switch (phase.kind()) {
    case UpdatePhase::Kind::idle:
    case UpdatePhase::Kind::downloading:
        return Body::downloading;
    case UpdatePhase::Kind::installing:
        return Body::installing;
    case UpdatePhase::Kind::failed:
        return refused(phase) ? Body::refused : Body::failed;
    }
    return Body::downloading;
}

bool refused(const UpdatePhase& phase)
{
    if (phase.kind() != UpdatePhase::Kind::failed)
        return false;
    // The installer refuses a version when the copy it unpacked fails the signature check, or when the
    // running copy is not one it can replace in place. Neither changes by downloading the image again: on
    // Linux there is no platform signature to accept and no bundle to swap, so every version ends here.
    const QString& message = phase.message();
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

bool cardInstalls(const UpdatePhase& phase)
{
    return !phase.inProgress() && !refused(phase);
}

bool offersUpdate(const std::optional<ReleaseInfo>& update, const UpdatePhase& phase)
{
    if (!update)
        return false;
    const UpdatePhase::Kind kind = phase.kind();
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
    if (update)
        return lorvane::tr(QStringLiteral("A new version is available:")) + QLatin1Char(' ') + update->version;
    if (lookup && lookup->kind() == UpdateLookup::Kind::current)
        return QStringLiteral("Lorvane is up to date.");
    if (lookup && lookup->kind() == UpdateLookup::Kind::unreachable)
        return QStringLiteral("Could not check for updates. Check your connection and try again.");
    return QStringLiteral("Check whether a newer version is available.");
}

QString popoverTitle(const QString& version)
{
    return lorvane::tr(QStringLiteral("Update Lorvane")) + QStringLiteral(" \u00b7 ") + version;
}

QString cardName(const QString& version)
{
    return lorvane::tr(QStringLiteral("Update Lorvane")) + QStringLiteral(", ") + versionLine(version);
}

QString versionLine(const QString& version)
{
    return lorvane::tr(QStringLiteral("Version")) + QLatin1Char(' ') + version;
}

QString refusal()
{
    return lorvane::tr(QString::fromUtf8(kRefusal));
}

} // namespace lorvane::UpdateRules
