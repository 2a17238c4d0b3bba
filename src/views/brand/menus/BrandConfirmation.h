#pragma once

#include <QWidget>

class QPushButton;

namespace lorvane {

class BrandLabel;
class BrandPopup;

/// The content of a small confirmation popover: a question and two buttons, Cancel and a confirming one.
/// It only lays itself out and reports the choice; whoever shows it decides what the choice does and
/// closes it. The question and the confirming title are English keys, translated here and again on every
/// language change.
///
/// Escape cancels. The confirming button has no key and is not a default button: confirming takes a click.
class BrandConfirmation : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 300;
    static constexpr int kPadding = 16;
    static constexpr int kSpacing = 14;
    static constexpr int kButtonSpacing = 10;
    static constexpr qreal kMessageSize = 13;

    BrandConfirmation(const QString& messageKey, const QString& confirmKey, QWidget* parent = nullptr);

    QString messageKey() const { return m_messageKey; }
    QString confirmKey() const { return m_confirmKey; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* confirmButton() const { return m_confirm; }

    QSize sizeHint() const override;

    /// A popover below `anchor` holding a new confirmation. Escape and a click outside close it; whoever
    /// opened it learns of that from `BrandPopup::closed`. Cancel and the confirming button only report
    /// the choice. The popover is the anchor's child and is not yet shown.
    static BrandPopup* popover(QWidget* anchor, const QString& messageKey, const QString& confirmKey);

Q_SIGNALS:
    /// Cancel was clicked, or Escape pressed.
    void cancelled();
    /// The confirming button was clicked.
    void confirmed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QString m_messageKey;
    QString m_confirmKey;
    BrandLabel* m_message;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};

} // namespace lorvane
