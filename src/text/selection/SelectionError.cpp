/*
 * Both text accessors read one switch over string literals, so the QString and the C string for a
 * kind cannot differ.
 */
#include "text/selection/SelectionError.h"

namespace lorvane {

namespace {

const char* message(SelectionError::Kind kind)
{
    switch (kind) {
    case SelectionError::Kind::permission:
        return "Allow Accessibility for Lorvane to check selected text with the shortcut.";
    case SelectionError::Kind::empty:
        return "Select text in another app, then press the shortcut again.";
    case SelectionError::Kind::changedApplication:
        return "The active app changed. Select your text and try again.";
    case SelectionError::Kind::tooLarge:
        return "The selected text is too large. Select a smaller passage.";
    case SelectionError::Kind::selectionChanged:
        return "The selection changed in the other app. Copy the result and paste it yourself.";
    case SelectionError::Kind::applicationClosed:
        return "The app with your selection is no longer open. Copy the result instead.";
    }
    // Reached only by a value outside the enumerators, so callers still get a valid pointer.
    return "";
}

} // namespace

QString SelectionError::errorDescription() const
{
    // Latin-1 decoding turns each byte into one character, so the messages must not hold UTF-8
    // sequences.
    return QString::fromLatin1(message(m_kind));
}

const char* SelectionError::what() const noexcept
{
    // The literal outlives the exception object, and nothing here allocates or throws.
    return message(m_kind);
}

} // namespace lorvane
