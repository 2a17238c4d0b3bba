#pragma once

#include "views/brand/controls/BrandActionStyle.h"

#include <QDialog>
#include <QPointer>

class QAbstractButton;
class QBoxLayout;

namespace lorvane {


class BrandLabel;

/// A question that stands between the user and an action that removes or ends something, drawn in the house
/// style in the scheme of the window it belongs to: a bold title, a line of explanation, and two buttons, the
/// cancelling one (the default, also Escape) and the confirming one, whose label is drawn in red. The texts
/// are English keys, translated here and again on every language change.
///
/// The alert only reports the answer (`finished`, `clickedButton`); whoever opens it decides what it does.
class BrandAlert : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kWidth = 380;
    static constexpr int kPadding = 20;
    static constexpr int kIconSide = 44;
    static constexpr int kSpacing = 16;
    static constexpr int kTextSpacing = 6;
    static constexpr int kButtonSpacing = 10;
    static constexpr qreal kTitleSize = 14;
    static constexpr qreal kMessageSize = 12.5;

    BrandAlert(const QString& titleKey, const QString& messageKey, const QString& cancelKey,
               const QString& confirmKey, QWidget* parent = nullptr);

    QString titleKey() const { return m_titleKey; }
    /// The title and the explanation as shown, translated.
    QString title() const;
    QString message() const;
    BrandActionButton* cancelButton() const { return m_cancel; }
    BrandActionButton* confirmButton() const { return m_confirm; }
    /// The button that closed the alert; none while it is open or when it was closed otherwise (Escape).
    QAbstractButton* clickedButton() const { return m_clicked; }
    /// The confirming button closed the alert.
    bool confirmed() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();

    QString m_titleKey;
    QString m_messageKey;
    QString m_cancelKey;
    QString m_confirmKey;
    BrandLabel* m_title;
    BrandLabel* m_message;
    BrandActionButton* m_cancel;
    BrandActionButton* m_confirm;
    QBoxLayout* m_buttons;
    QPointer<QAbstractButton> m_clicked;
};

} // namespace lorvane
