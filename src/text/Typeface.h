#pragma once

#include <QFont>
#include <QStringList>
#include <QTextBlockFormat>

// The one face of the program: the windows' labels and the editors' text are set in it, so typed text,
// restored text and the controls around them look alike. Inter where installed, else the desktop's sans-serif.
namespace lorvane::Typeface {

/// The families asked for, best first.
const QStringList& families();

/// The face at a size in pixels (the designs' points are logical pixels) and a weight.
QFont font(qreal pixelSize, QFont::Weight weight = QFont::Normal);

/// The space added under every line of body text and headings, in pixels.
inline constexpr qreal kLineSpacing = 4;

/// A paragraph format with the editors' line spacing; every paragraph of editor text carries it, however
/// the text arrived (typed, pasted, restored or returned by the service).
QTextBlockFormat paragraphFormat();

} // namespace lorvane::Typeface
