#pragma once

#include <QString>
#include <QtGlobal>

namespace lorvane {

/// Where a shortcut selection came from, kept so the result can later be pasted over it.
struct SelectionSource
{
    qint32 processIdentifier = 0;
    QString applicationName;
    /// The selection as `SelectedText::capture` returned it: trimmed and validated.
    QString text;
    /// Whether a result can be pasted over it: never in a terminal, whose selection is output.
    bool pastesBack = true;

    SelectionSource() = default;
    SelectionSource(qint32 pid, QString name, QString selected)
        : processIdentifier(pid), applicationName(std::move(name)), text(std::move(selected))
    {}
    SelectionSource(qint32 pid, QString name, QString selected, bool pastes)
        : processIdentifier(pid), applicationName(std::move(name)), text(std::move(selected)), pastesBack(pastes)
    {}

    /// Whether `other` is still this selection: equal once runs of white space and line breaks are
    /// collapsed to single spaces and both ends are trimmed. Never true for an empty `text`.
    bool matches(const QString& other) const;

    bool operator==(const SelectionSource& other) const;
};

} // namespace lorvane
