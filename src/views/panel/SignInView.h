#pragma once

#include <QWidget>

class QLabel;

namespace lorvane {

class AppState;
class BrandActionButton;

/// The editor column's screen while nobody is signed in: the product's name and promise, why to sign in,
/// the last sign-in error, and the button that opens the browser. It follows the state's `busy` and
/// `error`: while a sign-in runs the button reads "Opening browser…" and cannot be pressed.
class SignInView : public QWidget
{
    Q_OBJECT

public:
    explicit SignInView(AppState& state, QWidget* parent = nullptr);

    /// Sets every text again in the current interface language and the colours of the current scheme.
    void retranslate();
    void restyle();

    /// The place of the brand mark, 36 × 36 points; `mark` replaces what stands there.
    void setBrandMark(QWidget* mark);

protected:
    bool event(QEvent* event) override;

private:
    void refresh();

    AppState& m_state;
    QWidget* m_mark = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_introduction = nullptr;
    QLabel* m_error = nullptr;
    BrandActionButton* m_signIn = nullptr;
    QLabel* m_ways = nullptr;
    QLabel* m_accountNote = nullptr;
};

} // namespace lorvane
