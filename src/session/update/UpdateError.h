#pragma once

#include <QString>

#include <exception>

namespace lorvane {

/// The failure of downloading or installing an update. Each case has a fixed description, stored in
/// English and translated only when shown.
class UpdateError : public std::exception
{
public:
    enum class Kind {
        /// The release no longer validates, its address does not parse, the transfer fails, the reply is not
        /// HTTP 200, or the file cannot be written or moved into place.
        download,
        /// The downloaded file's digest differs from the release's, or the file is larger than allowed.
        checksum,
        /// The disk image does not attach, holds no usable application, or it cannot be copied out.
        image,
        /// The copied application fails the signature, bundle identifier or build check.
        signature,
        /// The running application cannot be replaced where it is.
        location,
        /// The replacement itself fails.
        replace,
    };

    explicit UpdateError(Kind kind) : m_kind(kind) {}

    Kind kind() const { return m_kind; }
    /// The fixed English description of the case.
    QString description() const;
    /// The description in the current interface language.
    QString localizedDescription() const;
    const char* what() const noexcept override;

    bool operator==(const UpdateError& other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};

} // namespace lorvane
