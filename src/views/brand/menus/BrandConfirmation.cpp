/*
 * Lays out a question above a right-aligned pair of buttons and turns clicks and Escape into the
 * signals cancelled and confirmed, without closing anything itself. The constructor builds the
 * parts empty and retranslate fills them from the stored keys, then and at each language change.
 * The static popover function wraps the same widget in a popup and routes the popup's Escape to
 * the same cancelled signal.
 */
#include "views/brand/menus/BrandConfirmation.h"

#include "views/brand/menus/BrandPopup.h"

#include "core/Localization.h"
#include "views/brand/controls/BrandActionStyle.h"
#include "views/brand/controls/BrandLabel.h"
#include "views/brand/palette/ColourPairs.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace lorvane {

BrandConfirmation::BrandConfirmation(const QString& messageKey, const QString& confirmKey, QWidget* parent)
    : QWidget(parent), m_messageKey(messageKey), m_confirmKey(confirmKey)
{
    setObjectName(QStringLiteral("brandConfirmation"));
    // With a padding of 16 on each side, 300 - 32 = 268 is left for the question to wrap in.
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);

    m_message = new BrandLabel(
        QString(), Brand::font(kMessageSize, QFont::Medium), [](ColorScheme scheme) { return Brand::lineInk(scheme); },
        this);
    m_message->setObjectName(QStringLiteral("confirmationMessage"));
    m_message->setWordWrap(true);
    column->addWidget(m_message);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kButtonSpacing);
    buttons->addStretch(1);
    m_cancel = new BrandActionButton(QString(), false, this);
    m_cancel->setObjectName(QStringLiteral("confirmationCancel"));
    // A push button inside a dialog is auto-default unless told otherwise, and Return could then
    // click it.
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    auto* confirm = new BrandActionButton(QString(), true, this);
    // The confirming button answers no key of its own, not even Return when it has the focus: only a press.
    confirm->setReturnPresses(false);
    m_confirm = confirm;
    m_confirm->setObjectName(QStringLiteral("confirmationConfirm"));
    m_confirm->setAutoDefault(false);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &BrandConfirmation::cancelled);
    connect(m_confirm, &QPushButton::clicked, this, &BrandConfirmation::confirmed);
    // Comes last because it writes to the message and both buttons.
    retranslate();
}

BrandPopup* BrandConfirmation::popover(QWidget* anchor, const QString& messageKey, const QString& confirmKey)
{
    auto* popup = new BrandPopup(anchor);
    popup->setObjectName(QStringLiteral("confirmationPopover"));
    // The popup has to be the parent from the start: the constructor's retranslate gives its name
    // to the popup it finds there. With a parent set later, the popup would have no name until a
    // language change.
    auto* confirmation = new BrandConfirmation(messageKey, confirmKey, popup);
    popup->setContent(confirmation);
    // Escape reaches the popup itself when no button has the focus; it cancels just the same.
    popup->onEscape = [confirmation] { Q_EMIT confirmation->cancelled(); };
    return popup;
}

// The height comes from the layout, paddings included: a question 32 high over buttons 30 high
// gives 16 + 32 + 14 + 30 + 16 = 108.
QSize BrandConfirmation::sizeHint() const
{
    // The question keeps its whole height: it wraps within the fixed width, and the popover grows to fit.
    return QSize(kWidth, heightForWidth(kWidth));
}

void BrandConfirmation::retranslate()
{
    m_message->setText(lorvane::tr(m_messageKey));
    m_cancel->setText(lorvane::tr(QStringLiteral("Cancel")));
    m_confirm->setText(lorvane::tr(m_confirmKey));
    // A screen reader names the popover by its question.
    if (auto* popup = qobject_cast<BrandPopup*>(parentWidget()))
        popup->setAccessibleName(m_message->text());
}

void BrandConfirmation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Brand::cardFill(Brand::schemeOf(this)));
}

void BrandConfirmation::keyPressEvent(QKeyEvent* event)
{
    // A key the focused button ignores travels up to this widget. Accepting Escape stops it here;
    // passed on to the popup made by popover, it could emit cancelled a second time. Escape with a
    // modifier is treated like other keys and goes to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        Q_EMIT cancelled();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BrandConfirmation::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The keys are kept as members so that the texts can be looked up again here, the popup's
    // accessible name included.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

} // namespace lorvane
