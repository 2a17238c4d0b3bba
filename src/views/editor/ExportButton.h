#pragma once

#include "views/editor/SymbolActionButton.h"

#include "text/documents/DocumentFile.h"

#include <QString>

namespace lorvane {

class AppState;
class BrandLabel;
class BrandPopup;

/// The export button of the editor's action row and its small menu of formats ("Word (.docx)", "PDF").
/// Choosing a format closes the menu first and then hands the format to the state's `exportFile` hook,
/// through which the shell asks where to save and writes the shown document.
class ExportButton : public SymbolActionButton
{
    Q_OBJECT

public:
    static constexpr int kMenuWidth = 180;
    static constexpr int kMenuPadding = 8;
    static constexpr int kRowHeight = 38;

    explicit ExportButton(AppState& state, QWidget* parent = nullptr);

    /// The title of a format: fixed text in every language.
    static QString title(ExportFormat format);

    /// Whether the menu is open; the button toggles it.
    bool presented() const;
    void setPresented(bool presented);
    BrandPopup* popup() const { return m_popup; }

    /// Closes the menu and exports in `format` (nothing more without an installed hook).
    void choose(ExportFormat format);

Q_SIGNALS:
    void presentedChanged(bool presented);

protected:
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void retranslate();

    AppState& m_state;
    BrandPopup* m_popup;
    BrandLabel* m_heading;
};

} // namespace lorvane
