#pragma once

#include <QString>

namespace lorvane {

/// Where the installation of an update stands; compared by value.
class UpdatePhase
{
public:
    enum class Kind {
        /// The last attempt failed; the message is shown on the update card.
        failed,
        idle,
        downloading,
        installing,
    };

    UpdatePhase() = default;

    static UpdatePhase failed(QString message) { return UpdatePhase(Kind::failed, std::move(message)); }
    static UpdatePhase idle() { return UpdatePhase(); }
    static UpdatePhase downloading() { return UpdatePhase(Kind::downloading, {}); }
    static UpdatePhase installing() { return UpdatePhase(Kind::installing, {}); }

    Kind kind() const { return m_kind; }
    /// The message of a failed attempt, in English; empty for the other phases.
    const QString& message() const { return m_message; }
    /// True while an update is being downloaded or installed.
    bool inProgress() const { return m_kind == Kind::downloading || m_kind == Kind::installing; }

    bool operator==(const UpdatePhase&) const = default;

private:
    UpdatePhase(Kind kind, QString message) : m_kind(kind), m_message(std::move(message)) {}

    Kind m_kind = Kind::idle;
    QString m_message;
};

} // namespace lorvane
