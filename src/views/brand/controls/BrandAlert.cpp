/*
 * Builds a modal-style question from four translation keys: the constructor lays out mark, texts
 * and buttons with empty labels, then retranslate() fills them in and sizes the window, as it does
 * again on each language change. Width is fixed and height follows from the wrapped texts, so a
 * change to text or fonts has to pass through retranslate() to be measured. A press is recorded in
 * m_clicked before the dialog closes, and showing the alert clears that record.
 */
#include "views/brand/controls/BrandAlert.h"

#include "core/Localization.h"
#include "views/brand/artwork/AppIcon.h"
#include "views/brand/controls/BrandActionStyle.h"
#include "views/brand/controls/BrandLabel.h"
#include "views/brand/palette/ColourPairs.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace lorvane {

namespace {

/// The application's mark beside the question, in the colouring of the scheme it is drawn in.
class AlertMark : public QWidget
{
public:
    explicit AlertMark(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(BrandAlert::kIconSide, BrandAlert::kIconSide);
        // Presses on the mark go to the alert beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QImage& mark =
            Brand::schemeOf(this) == ColorScheme::dark ? AppIcon::darkImage() : AppIcon::image();
        // Without an image the mark stays blank but keeps its square, so the texts do not shift.
        if (mark.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), mark);
    }
};

} // namespace

BrandAlert::BrandAlert(const QString& titleKey, const QString& messageKey, const QString& cancelKey,
                       const QString& confirmKey, QWidget* parent)
    : QDialog(parent), m_titleKey(titleKey), m_messageKey(messageKey), m_cancelKey(cancelKey),
      m_confirmKey(confirmKey)
{
    setWindowTitle(QStringLiteral("Lorvane"));
    setFixedWidth(kWidth);
    // The house's own fill: no desktop style paints beneath it.
    setAttribute(Qt::WA_StyledBackground, false);
    setAutoFillBackground(false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    outer->setSpacing(kSpacing);
    auto* row = new QHBoxLayout;
    row->setSpacing(kSpacing);
    outer->addLayout(row);
    // Pinned to the top, so the mark stays level with the title however many lines the message
    // takes.
    row->addWidget(new AlertMark(this), 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(kTextSpacing);
    m_title = new BrandLabel(QString(), Brand::font(kTitleSize, QFont::DemiBold),
                             [](ColorScheme scheme) { return Brand::lineInk(scheme); }, this);
    m_title->setObjectName(QStringLiteral("alertTitle"));
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    m_message = new BrandLabel(QString(), Brand::font(kMessageSize),
                               [](ColorScheme scheme) { return Brand::lineInk(scheme); }, this);
    m_message->setObjectName(QStringLiteral("alertMessage"));
    m_message->setWordWrap(true);
    column->addWidget(m_message);
    // The stretch gives the texts all the width the mark leaves: 380 less 40 of padding, 44 of
    // mark and 16 of spacing is 280.
    row->addLayout(column, 1);

    m_buttons = new QBoxLayout(QBoxLayout::LeftToRight);
    QBoxLayout* buttons = m_buttons;
    buttons->setSpacing(kButtonSpacing);
    // Takes up the spare width, which pushes side-by-side buttons to the right edge.
    buttons->addStretch(1);
    m_cancel = new BrandActionButton(QString(), true, this);
    m_cancel->setDefault(true);
    buttons->addWidget(m_cancel);
    m_confirm = new BrandActionButton(QString(), false, this);
    m_confirm->setDestructive(true);
    // Keeps the confirming button from taking over as the dialog's default when the focus moves to
    // it.
    m_confirm->setAutoDefault(false);
    buttons->addWidget(m_confirm);
    outer->addLayout(buttons);

    // The button is recorded first because reject() and accept() emit `finished` before they
    // return, and its listeners may ask for clickedButton().
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_clicked = m_cancel;
        reject();
    });
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        m_clicked = m_confirm;
        accept();
    });
    // Comes last, since it uses both labels, both buttons and their layout.
    retranslate();
}

QSize BrandAlert::sizeHint() const
{
    // The texts wrap within the fixed width, and the alert is as high as they need: nothing is ever cut.
    return QSize(kWidth, layout()->totalHeightForWidth(kWidth));
}

QSize BrandAlert::minimumSizeHint() const
{
    return sizeHint();
}

QString BrandAlert::title() const
{
    return m_title->text();
}

QString BrandAlert::message() const
{
    return m_message->text();
}

bool BrandAlert::confirmed() const
{
    // Escape rejects without going through either button, so m_clicked is still null and the
    // answer is false.
    return m_clicked && m_clicked == m_confirm;
}

void BrandAlert::retranslate()
{
    m_title->setText(lorvane::tr(m_titleKey));
    m_message->setText(lorvane::tr(m_messageKey));
    // A hidden label takes no room in the column, so an alert without a message closes up around
    // its title.
    m_message->setVisible(!m_messageKey.isEmpty());
    m_cancel->setText(lorvane::tr(m_cancelKey));
    m_confirm->setText(lorvane::tr(m_confirmKey));
    setAccessibleName(m_title->text());
    setAccessibleDescription(m_message->text());
    // Side by side where both fit, else one above the other across the alert, the default answer on top: a long
    // German or Ukrainian label is never cut or squeezed.
    const int room = kWidth - 2 * kPadding;
    // The room is 380 - 2 * 20 = 340: labels of 200 and 120 need 330 with the gap and stay in a
    // row, while 200 and 140 need 350 and are stacked.
    const bool fit = m_cancel->sizeHint().width() + kButtonSpacing + m_confirm->sizeHint().width() <= room;
    m_buttons->setDirection(fit ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    for (QPushButton* button : {static_cast<QPushButton*>(m_cancel), static_cast<QPushButton*>(m_confirm)}) {
        button->setSizePolicy(fit ? QSizePolicy::Preferred : QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The 0 undoes the full width left by an earlier language whose labels were stacked.
        button->setMinimumWidth(fit ? 0 : room);
        button->updateGeometry();
    }
    // Drops the sizes the layout has cached, so the height below is measured from the new texts
    // and direction.
    layout()->invalidate();
    setFixedHeight(sizeHint().height());
}

void BrandAlert::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Brand::cardFill(Brand::schemeOf(this)));
}

void BrandAlert::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void BrandAlert::showEvent(QShowEvent* event)
{
    // An alert shown a second time must not report the answer of the first.
    m_clicked = nullptr;
    QDialog::showEvent(event);
    // The default answer has the focus, so Return keeps what is and the destructive answer takes a click.
    m_cancel->setFocus(Qt::OtherFocusReason);
}

} // namespace lorvane
