#pragma once

#include <QObject>

#include <QCoro/QCoroTask>

namespace lorvane {

class AppState;
struct RichDocument;
struct SelectionSource;

/// The global hot key and the selected text it brings in from the application the user works in, and the
/// paste of a result back over that selection.
class HotKeyFlow : public QObject
{
    Q_OBJECT

public:
    explicit HotKeyFlow(AppState& state, QObject* parent = nullptr);
    ~HotKeyFlow() override;

    /// The selected-text flow runs.
    bool selectingText() const { return m_selectingText; }

    /// Grabs the shortcut the preferences name, in place of the one held so far.
    void setup();
    /// Releases the shortcut; nothing when none is held.
    void release();
    /// Pastes `document` over the selection it came from.
    QCoro::Task<void> replaceSelection(SelectionSource source, RichDocument document);

private:
    AppState& m_state;
    bool m_selectingText = false;
};

} // namespace lorvane
