#pragma once

#include <QString>

namespace lorvane::HistorySearch {

/// The form of a text the history search compares: decomposed, case-folded and without accents, so that
/// "cafe" finds "Café". `HistoryEntry::matches` compares these forms; a list that searches the same entries
/// on every keystroke keeps them.
QString folded(const QString& text);

} // namespace lorvane::HistorySearch
