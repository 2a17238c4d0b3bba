#pragma once

#include "views/editor/EditorActionsRules.h"

#include <QWidget>

class QHBoxLayout;
class QShortcut;

namespace lorvane {

class AppState;
class BrandActionButton;
class BrandLabel;
class ExportButton;
class StatusLabel;
class SymbolActionButton;
class ZezurezezOptions;

/// The controls under the editor card: the row that pastes the result back over the selection it came
/// from (while that is possible), and the action row: the Zezurezez options, the status message, Copy,
/// Export, then Retry and Stop while a job is pending, else the transfer to the other tool and the run
/// button (Ctrl+Return). Every element follows the state; every action calls the state.
class EditorActions : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSpacing = 12;
    static constexpr int kTopPadding = 4;
    static constexpr int kRowSpacing = 10;
    static constexpr int kMinimumGap = 8;
    static constexpr int kStatusLines = 2;

    explicit EditorActions(AppState& state, QWidget* parent = nullptr);

    /// The state as the rules read it now.
    EditorActionsRules::Snapshot snapshot() const;

    QWidget* replaceRow() const { return m_replaceRow; }
    BrandActionButton* replaceButton() const { return m_replace; }
    ZezurezezOptions* options() const { return m_options; }
    StatusLabel* statusLabel() const { return m_status; }
    SymbolActionButton* copyButton() const { return m_copy; }
    ExportButton* exportButton() const { return m_export; }
    BrandActionButton* retryButton() const { return m_retry; }
    BrandActionButton* stopButton() const { return m_stop; }
    BrandActionButton* transferButton() const { return m_transfer; }
    BrandActionButton* primaryButton() const { return m_primary; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void transfer();

    AppState& m_state;
    QWidget* m_replaceRow;
    BrandLabel* m_replaceNote;
    BrandActionButton* m_replace;
    ZezurezezOptions* m_options;
    StatusLabel* m_status;
    SymbolActionButton* m_copy;
    ExportButton* m_export;
    BrandActionButton* m_retry;
    BrandActionButton* m_stop;
    BrandActionButton* m_transfer;
    BrandActionButton* m_primary;
    QShortcut* m_runShortcut;
    QShortcut* m_runShortcutKeypad;
};

} // namespace lorvane
