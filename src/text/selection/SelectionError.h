#pragma once

#include <QHashFunctions>
#include <QString>

#include <exception>

namespace lorvane {

/// A failure to read or replace the selected text of another application, each with its fixed message.
class SelectionError : public std::exception
{
public:
    enum class Kind { permission, empty, changedApplication, tooLarge, selectionChanged, applicationClosed };

    explicit SelectionError(Kind kind) : m_kind(kind) {}
    Kind kind() const { return m_kind; }

    /// The fixed English message; pass it through `tr` to show it.
    QString errorDescription() const;
    const char* what() const noexcept override;

    bool operator==(const SelectionError& other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};

inline size_t qHash(const SelectionError& error, size_t salt = 0) noexcept
{
    return ::qHash(static_cast<int>(error.kind()), salt);
}

} // namespace lorvane
