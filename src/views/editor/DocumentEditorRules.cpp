/*
 * Turns a few plain values of the state into yes-or-no answers and the counter's text; it keeps
 * nothing itself, so DocumentEditor asks again whenever the state or the input changes.
 */
#include "views/editor/DocumentEditorRules.h"

#include "core/Localization.h"

namespace lorvane::DocumentEditorRules {

bool showsRewrite(bool showOriginal, bool hasRewrite)
{
    return !showOriginal && hasRewrite;
}

bool controlsEnabled(bool pending)
{
    return !pending;
}

bool clearEnabled(qsizetype inputLength, bool pending)
{
    return inputLength > 0 && !pending;
}

bool placeholderShown(qsizetype inputLength)
{
    return inputLength == 0;
}

QString wordCountText(qint64 words)
{
    return L10n::counted(words, QStringLiteral("words"));
}

} // namespace lorvane::DocumentEditorRules
