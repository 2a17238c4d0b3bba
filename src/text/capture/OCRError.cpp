/*
 * Turns the stored kind of failure into a string literal, so asking for the message allocates
 * nothing and the pointer stays valid after the error object is gone.
 */
#include "text/capture/OCRError.h"

namespace lorvane {

const char* OCRError::what() const noexcept
{
    switch (m_kind) {
    case Kind::permission:
        return "Allow Screen Recording for Lorvane in System Settings, then try again.";
    case Kind::unsupported:
        return "This macOS version cannot recognize Ukrainian locally. Use image recognition on the Lorvane "
               "website.";
    case Kind::empty:
        return "No readable text found. Select a sharper image or a larger area.";
    case Kind::image:
        return "Use a PNG or JPEG image up to 12 megapixels.";
    case Kind::capture:
        return "Screen capture could not start.";
    }
    // Reached only when the kind matches no case above, since each of them returns; callers still
    // get a non-null pointer.
    return "";
}

} // namespace lorvane
