#pragma once

#include <QHashFunctions>

#include <exception>

namespace lorvane {

/// A failure of screen capture or text recognition. Its description is a fixed English message; callers
/// translate it when they show it.
class OCRError : public std::exception
{
public:
    enum class Kind {
        /// The screen cannot be read.
        permission,
        /// The recogniser cannot read Ukrainian.
        unsupported,
        /// Recognition found no text.
        empty,
        /// The image is too large, unreadable or outside the accepted size, or a capture could not be
        /// fitted or encoded.
        image,
        /// The screen of the picked region cannot be captured.
        capture,
    };

    static OCRError permission() { return OCRError(Kind::permission); }
    static OCRError unsupported() { return OCRError(Kind::unsupported); }
    static OCRError empty() { return OCRError(Kind::empty); }
    static OCRError image() { return OCRError(Kind::image); }
    static OCRError capture() { return OCRError(Kind::capture); }

    explicit OCRError(Kind kind) : m_kind(kind) {}
    Kind kind() const { return m_kind; }

    /// The fixed English message of the case.
    const char* what() const noexcept override;

    bool operator==(const OCRError& other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};

inline size_t qHash(const OCRError& error, size_t salt = 0) noexcept
{
    return ::qHash(static_cast<int>(error.kind()), salt);
}

} // namespace lorvane
