#pragma once

#include <QString>

class QFontMetricsF;

namespace lorvane::LineBreaks {

/// The text as a wrapped label shows it: the space before its last word made non-breaking, so that a word
/// never stands alone on the last line ("it.", "an."), while the previous line takes one word less. Left as it
/// is when its last paragraph has fewer than three words (two words bound together could not wrap at all) or
/// when its last two words do not fit one line of `width` together.
QString keepLastWordsTogether(const QString& text, const QFontMetricsF& metrics, qreal width);

} // namespace lorvane::LineBreaks
