#pragma once

#include <optional>

class QString;
class QWidget;

namespace lorvane {

/// What assistive technology is told about our own painted widgets. Qt describes a plain QWidget as an
/// unnamed "filler" and a checkable button as a check box; a widget marked here gets the accessible role,
/// states and structure of its kind instead. Its accessible name and description stay its own.
namespace Accessibility {

enum class Kind {
    /// Drawn for the eye only (a level dot, an info symbol, a step mark, a spinner): hidden from assistive
    /// technology.
    decoration,
    /// One element whose name already says what its children show: read as one label, with no children.
    combined,
    /// A button that is selected while it is checked (a tool of the toolbar): a push button, selected.
    selectable,
    /// A row of segments of which one is chosen: a page tab list.
    segmentBar,
    /// One segment of such a row: a page tab, selected while checked.
    segment,
    /// One choice of a list (a menu row, a language row): a list item, selected while checked.
    choice,
    /// An option that is on or off, set with `setChecked`: a check box.
    option,
    /// A button that opens a popup and may carry a value, set with `setValue` and `setExpanded`.
    menuButton,
    /// A text that changes while the user works: a status bar, read as one element.
    status,
    /// A window of its own.
    window,
    /// A picture that carries meaning (its name says which).
    image,
};

/// Gives the widget the accessible interface of its kind, from now on.
void mark(QWidget* widget, Kind kind);
/// The kind the widget was marked with, if any.
std::optional<Kind> kindOf(const QWidget* widget);

/// The value of a marked widget (the chosen entry of a menu button, "On" or "Off" of an option).
void setValue(QWidget* widget, const QString& value);
/// Whether an option is on; tells assistive technology when it changes.
void setChecked(QWidget* widget, bool checked);
/// Whether the popup of a menu button is open.
void setExpanded(QWidget* widget, bool expanded);

} // namespace Accessibility

} // namespace lorvane
