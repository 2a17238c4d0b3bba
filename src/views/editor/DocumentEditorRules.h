#pragma once

#include <QString>

namespace lorvane {

/// What the document editor shows and allows, from a few values of the state.
namespace DocumentEditorRules {

/// The rewrite is shown read-only only while the user looks at it; "Original" and every state without a
/// rewrite show the editable text.
bool showsRewrite(bool showOriginal, bool hasRewrite);

/// Editing, formatting, opening and undoing are all off while a job is pending.
bool controlsEnabled(bool pending);

/// Clear needs some text, white space included: the test is the length, not the trimmed text.
bool clearEnabled(qsizetype inputLength, bool pending);

bool placeholderShown(qsizetype inputLength);

/// The count and the translated word "words", with no singular form.
QString wordCountText(qint64 words);

} // namespace DocumentEditorRules

} // namespace lorvane
