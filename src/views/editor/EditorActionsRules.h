#pragma once

#include "core/jobs/ToolMode.h"

#include <QString>

namespace lorvane {

/// What the editor's action row shows and allows, worked out from one reading of the state. Kept apart
/// from the widgets so every rule can be checked without a window.
namespace EditorActionsRules {

/// The values of the state the row depends on.
struct Snapshot
{
    ToolMode mode = ToolMode::ravizezu;
    bool pending = false;
    bool busy = false;
    /// The stored, untranslated status text.
    QString status;
    bool capturing = false;
    bool hasRewrite = false;
    /// The trimmed text of the displayed document is empty.
    bool displayedEmpty = true;
    qint64 wordCount = 0;
    /// The text is too long to send (the state's length notice is shown).
    bool overLength = false;
    /// "auto" or a language code.
    QString language = QStringLiteral("auto");
    bool replaceable = false;
    /// The replaceable selection takes a paste; a terminal's selection, which is output, does not.
    bool pastesBack = true;

    bool operator==(const Snapshot&) const = default;
};

/// Which elements the row holds, their enabled states and the English keys of their titles.
struct Layout
{
    bool replaceRow = false;
    /// The English key of the replace row's note.
    QString replaceNote;
    bool replaceButton = false;
    bool options = false;
    bool optionsEnabled = false;
    bool statusShown = false;
    bool copy = false;
    bool exportButton = false;
    bool retry = false;
    bool stop = false;
    bool stopEnabled = false;
    bool transfer = false;
    bool transferEnabled = false;
    QString transferTitle;
    bool primary = false;
    bool primaryEnabled = false;
    QString primaryTitle;

    bool operator==(const Layout&) const = default;
};

/// Whether the run button may start a job: never while busy or capturing; the Ravizezu needs 5 words and has
/// no upper limit here, the Zezurezez 50 up to its language's limit (2000 for "en" and "auto", else 1000),
/// both ends included; neither while the text is too long to send.
bool primaryEnabled(const Snapshot& state);

/// The tool the transfer button hands the shown text to: the other one.
ToolMode transferTarget(ToolMode mode);

Layout layout(const Snapshot& state);

} // namespace EditorActionsRules

} // namespace lorvane
