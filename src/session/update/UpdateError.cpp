/*
 * Maps each failure kind to one fixed English text, which serves as the exception's what(), as the
 * description and as the key for translation at display time.
 */
#include "session/update/UpdateError.h"

#include "core/Localization.h"

namespace lorvane {

namespace {

constexpr char kDownloadText[] = "The update could not be downloaded. Check your connection and try again.";
constexpr char kVerificationText[] = "The downloaded update did not pass verification and was not installed.";
constexpr char kLocationText[] = "Move Lorvane to the Applications folder, then update again.";
constexpr char kReplaceText[] = "The update could not be installed.";

const char* textOf(UpdateError::Kind kind)
{
    switch (kind) {
    case UpdateError::Kind::download:
        return kDownloadText;
    // These three share one text, so the message alone does not tell them apart; kind() does.
    case UpdateError::Kind::checksum:
    case UpdateError::Kind::image:
    case UpdateError::Kind::signature:
        return kVerificationText;
    case UpdateError::Kind::location:
        return kLocationText;
    case UpdateError::Kind::replace:
        return kReplaceText;
    }
    // Reached only by a value outside the enumeration.
    return kReplaceText;
}

} // namespace

QString UpdateError::description() const
{
    return QString::fromUtf8(textOf(m_kind));
}

QString UpdateError::localizedDescription() const
{
    return tr(description());
}

const char* UpdateError::what() const noexcept
{
    // The text is a static constant, so the pointer outlives the exception.
    return textOf(m_kind);
}

} // namespace lorvane
