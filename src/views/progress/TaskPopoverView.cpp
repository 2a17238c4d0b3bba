/*
 * Builds both faces of the task card once, one for a running job and one for a finished job, and
 * afterwards shows, hides and refills them. Changes in `AppState` and a change of language lead to
 * `refresh()`, which picks the face by the `TaskProgress` rules, fixes the widget's size, sets the
 * texts and ends by fitting the running face's two buttons to their line. Clicks leave as the two
 * signals or through the state's `requestStop` callback; the view does not close itself. The state
 * is held by plain pointer and read again while painting, so it must outlive the view.
 */
#include "views/progress/TaskPopoverView.h"

#include "views/ViewBinding.h"
#include "views/brand/controls/BrandActionStyle.h"
#include "views/brand/controls/BrandLabel.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/artwork/Symbols.h"
#include "views/progress/ActivitySpinner.h"

#include "core/Localization.h"
#include "session/state/AppState.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace lorvane {

namespace {

constexpr ColorScheme kScheme = ColorScheme::light;
constexpr int kPopoverPadding = 12;
constexpr qreal kPopoverCornerRadius = 12;
constexpr double kPopoverBorderOpacity = 0.13;
constexpr qreal kPopoverTitleSize = 12;
constexpr qreal kPopoverStatusSize = 11;
/// The dismiss mark, the size and weight of a 10-point semibold symbol: a thinner one blurs into a hairline.
constexpr qreal kDismissSymbolSize = 13;
constexpr qreal kDismissStroke = 1.6;
constexpr int kDismissSize = 24;
constexpr int kOutcomeMarkSize = 14;
// The two buttons of a running job share one line and may shrink their text to this share to keep to it.
constexpr qreal kMinimumButtonScale = 0.8;

// The colour function handed to the spinner. It ignores the scheme it is asked with and answers
// for `kScheme`, so the spinner's ink cannot follow a dark desktop.
QColor fixedInk(ColorScheme)
{
    return Brand::ink(kScheme);
}

// A flat button drawn by a function: the outcome line and the close mark. The whole rectangle takes clicks.
class PlainButton : public QAbstractButton
{
public:
    using Painter = std::function<void(QPainter&, const QRect&, const PlainButton&)>;

    PlainButton(Painter painter, QWidget* parent) : QAbstractButton(parent), m_painter(std::move(painter))
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

    void setHint(QSize hint)
    {
        m_hint = hint;
        updateGeometry();
    }
    QSize sizeHint() const override { return m_hint; }
    // No least width: a layout may squeeze the button below its hint, and the outcome line then
    // elides its text. The height stays that of the hint.
    QSize minimumSizeHint() const override { return {0, m_hint.height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The opacity is set before the drawing function runs, so it applies to whatever that
        // function draws and the function need not know about presses.
        if (isDown())
            painter.setOpacity(BrandActionStyle::opacity(true, true));
        m_painter(painter, rect(), *this);
    }

private:
    Painter m_painter;
    // Invalid (-1 by -1) until `setHint` is called, so each button is given its hint right after
    // it is made.
    QSize m_hint;
};

} // namespace

TaskPopoverView::TaskPopoverView(AppState* state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("taskPopoverView"));
    Brand::pinScheme(this, kScheme);

    // Running: what runs, its progress or error, and the two actions.
    m_running = new QWidget(this);
    m_running->setObjectName(QStringLiteral("taskPopoverRunning"));
    m_spinner = new ActivitySpinner(fixedInk, m_running);
    m_runningTitle =
        new BrandLabel(QString(), Brand::font(kPopoverTitleSize, QFont::DemiBold), Brand::lineInk, m_running);
    m_runningTitle->setObjectName(QStringLiteral("taskPopoverTitle"));
    m_runningTitle->setElided(true);
    m_runningStatus = new BrandLabel(QString(), Brand::font(kPopoverStatusSize), Brand::mutedInk, m_running);
    m_runningStatus->setObjectName(QStringLiteral("taskPopoverStatus"));
    m_runningStatus->setElided(true);
    m_runningShow = new BrandActionButton(QString(), true, m_running);
    m_runningShow->setObjectName(QStringLiteral("taskPopoverShowWindow"));
    m_stop = new BrandActionButton(QString(), false, m_running);
    m_stop->setObjectName(QStringLiteral("taskPopoverStop"));
    for (QWidget* button : {static_cast<QWidget*>(m_runningShow), static_cast<QWidget*>(m_stop)})
        button->setFocusPolicy(Qt::NoFocus);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(m_spinner, 0, Qt::AlignVCenter);
    titleRow->addWidget(m_runningTitle, 1, Qt::AlignVCenter);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(7);
    buttonRow->addWidget(m_runningShow);
    buttonRow->addWidget(m_stop);
    buttonRow->addStretch(1);
    auto* running = new QVBoxLayout(m_running);
    running->setContentsMargins(0, 0, 0, 0);
    running->setSpacing(9);
    running->addLayout(titleRow);
    running->addWidget(m_runningStatus);
    running->addLayout(buttonRow);

    // Finished: how the job ended, the close mark, and the way back to it.
    m_finished = new QWidget(this);
    m_finished->setObjectName(QStringLiteral("taskPopoverFinished"));
    m_outcome = new PlainButton(
        [this](QPainter& painter, const QRect& box, const PlainButton& button) {
            // Read from the state at paint time rather than stored, so a changed outcome needs a
            // repaint to show; `refresh()` asks for one.
            const bool completed = m_state->finished() && TaskProgress::succeeded(*m_state->finished());
            // `QRect::center()` is in whole pixels: in a box 24 high at y = 0 it gives 11, so the
            // mark runs from 11 - 7 + 0.5 = 4.5 to 18.5.
            const QRectF mark(box.left(), box.center().y() - kOutcomeMarkSize / 2.0 + 0.5, kOutcomeMarkSize,
                              kOutcomeMarkSize);
            Symbols::draw(painter, completed ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("info.circle"),
                          mark, completed ? Brand::successGreen(kScheme) : Brand::mutedInk(kScheme));
            painter.setFont(Brand::font(kPopoverTitleSize, QFont::DemiBold));
            painter.setPen(Brand::lineInk(kScheme));
            // The text starts 14 + 8 = 22 pixels in, clear of the mark, and is elided to the width
            // that is left.
            const QRect text = box.adjusted(kOutcomeMarkSize + 8, 0, 0, 0);
            painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(button.text(), Qt::ElideRight, text.width()));
        },
        m_finished);
    m_outcome->setObjectName(QStringLiteral("taskPopoverOutcome"));
    m_outcome->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    static_cast<PlainButton*>(m_outcome)->setHint({200, kDismissSize});
    m_dismiss = new PlainButton(
        [](QPainter& painter, const QRect& box, const PlainButton&) {
            const QRectF mark(box.center().x() - kDismissSymbolSize / 2.0 + 0.5,
                              box.center().y() - kDismissSymbolSize / 2.0 + 0.5, kDismissSymbolSize,
                              kDismissSymbolSize);
            Symbols::drawWeighted(painter, QStringLiteral("xmark"), mark, Brand::lineInk(kScheme), kDismissStroke);
        },
        m_finished);
    m_dismiss->setObjectName(QStringLiteral("taskPopoverDismiss"));
    static_cast<PlainButton*>(m_dismiss)->setHint({kDismissSize, kDismissSize});
    m_finishedShow = new BrandActionButton(QString(), true, m_finished);
    m_finishedShow->setObjectName(QStringLiteral("taskPopoverFinishedShowWindow"));
    m_finishedShow->setFocusPolicy(Qt::NoFocus);

    auto* outcomeRow = new QHBoxLayout;
    outcomeRow->setSpacing(8);
    outcomeRow->addWidget(m_outcome, 1);
    outcomeRow->addWidget(m_dismiss);
    auto* finishedShowRow = new QHBoxLayout;
    finishedShowRow->addWidget(m_finishedShow);
    finishedShowRow->addStretch(1);
    auto* finished = new QVBoxLayout(m_finished);
    finished->setContentsMargins(0, 0, 0, 0);
    finished->setSpacing(9);
    finished->addLayout(outcomeRow);
    finished->addLayout(finishedShowRow);

    // The content stands in the middle of the card's height, against its leading edge.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPopoverPadding, kPopoverPadding, kPopoverPadding, kPopoverPadding);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(m_running);
    column->addWidget(m_finished);
    column->addStretch(1);

    connect(m_runningShow, &QAbstractButton::clicked, this, &TaskPopoverView::openRequested);
    connect(m_finishedShow, &QAbstractButton::clicked, this, &TaskPopoverView::openRequested);
    connect(m_outcome, &QAbstractButton::clicked, this, &TaskPopoverView::openRequested);
    connect(m_dismiss, &QAbstractButton::clicked, this, &TaskPopoverView::dismissRequested);
    // The callback may be unset, and the click then does nothing. The button is not disabled here;
    // that follows from the status in `refresh()`.
    connect(m_stop, &QAbstractButton::clicked, this, [this] {
        if (m_state->requestStop)
            m_state->requestStop();
    });

    follow(this, [this] { refresh(); })
        .on(m_state, &AppState::pendingChanged, &AppState::finishedChanged, &AppState::busyChanged,
            &AppState::statusChanged, &AppState::errorChanged);
}

QSize TaskPopoverView::sizeHint() const
{
    // 260 by 120 while a job is pending, 260 by 94 otherwise, whether a finished job is shown or
    // nothing.
    return {TaskProgress::kPopoverWidth, TaskProgress::popoverHeight(m_state->pending().has_value())};
}

void TaskPopoverView::refresh()
{
    const auto& pending = m_state->pending();
    const auto& finishedWork = m_state->finished();
    // A pending job wins over a finished one, so an earlier outcome still held in the state stays
    // hidden while a new job runs.
    m_content = TaskProgress::popoverContent(pending.has_value(), finishedWork.has_value());
    // The height depends on the pending job, so the size is fixed anew on each refresh; a single
    // call in the constructor would keep the height of the first state.
    setFixedSize(sizeHint());

    m_running->setVisible(m_content == TaskProgress::PopoverContent::running);
    m_finished->setVisible(m_content == TaskProgress::PopoverContent::finished);

    // Without a pending job there is no mode to name, so the running face keeps its last texts; it
    // is hidden then.
    if (pending) {
        m_spinner->setVisible(m_state->busy());
        m_runningTitle->setText(lorvane::tr(TaskProgress::runningTitle(pending->mode)));
        // An error takes the place of the status while there is one. Both are kept untranslated in
        // the state and translated here.
        m_runningStatus->setText(lorvane::tr(m_state->error().value_or(m_state->status())));
    }
    m_runningShow->setText(lorvane::tr(QStringLiteral("Show window")));
    m_runningShow->setAccessibleName(m_runningShow->text());
    m_stop->setText(lorvane::tr(QStringLiteral("Stop process")));
    m_stop->setAccessibleName(m_stop->text());
    // The test is made on the state's own status text, not on the translated label, which would
    // not match in another language.
    m_stop->setEnabled(TaskProgress::canStop(m_state->status()));

    if (finishedWork)
        m_outcome->setText(lorvane::tr(finishedWork->title()));
    m_outcome->setAccessibleName(m_outcome->text());
    // `setText` does nothing when the text is the same, yet the mark beside it may have changed,
    // so the repaint is asked for explicitly.
    m_outcome->update();
    m_dismiss->setAccessibleName(lorvane::tr(QStringLiteral("Dismiss")));
    m_finishedShow->setText(m_runningShow->text());
    m_finishedShow->setAccessibleName(m_finishedShow->text());
    // Comes last because it measures the buttons' size hints, which depend on the texts set above.
    fitButtons();
}

void TaskPopoverView::fitButtons()
{
    // Long translations first shrink the text (down to 80 %), then share the line evenly.
    const int available = TaskProgress::kPopoverWidth - 2 * kPopoverPadding;
    // Must equal the spacing of the button row built in the constructor, or the measured width is
    // off.
    const int spacing = 7;
    const auto needed = [&] { return m_runningShow->sizeHint().width() + spacing + m_stop->sizeHint().width(); };
    // Undoes the shrinking and the width limit of an earlier call, so that a shorter translation
    // returns to full size and the measurement starts from the full font.
    for (BrandActionButton* button : {m_runningShow, m_stop}) {
        button->setFont(Brand::font(BrandActionStyle::kFontSize, QFont::DemiBold));
        button->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    if (needed() <= available)
        return;
    // The horizontal padding of two buttons with two sides each. It does not shrink with the font,
    // so it is taken out of both widths before they are compared.
    const qreal padding = 4 * BrandActionStyle::kHorizontalPadding;
    // With a padding of 40 and a needed width of 267, the texts take 220 and have 189, so the
    // scale is 189 / 220 * 0.99, about 0.85. The last factor leaves a little slack for rounding in
    // the font's widths.
    const qreal scale =
        qMax(kMinimumButtonScale, (available - spacing - padding) / (needed() - spacing - padding) * 0.99);
    for (BrandActionButton* button : {m_runningShow, m_stop})
        button->setFont(Brand::font(BrandActionStyle::kFontSize * scale, QFont::DemiBold));
    // Reached when the smallest scale was not enough. Each button then gets at most (236 - 7) / 2
    // = 114 pixels, which with the gap makes 235 and fits.
    if (needed() > available) {
        for (BrandActionButton* button : {m_runningShow, m_stop})
            button->setMaximumWidth((available - spacing) / 2);
    }
}

void TaskPopoverView::setCardDrawn(bool drawn)
{
    if (m_cardDrawn == drawn)
        return;
    m_cardDrawn = drawn;
    update();
}

void TaskPopoverView::paintCard(QPainter& painter, const QPainterPath& fill, const QPainterPath& border)
{
    // The painter belongs to the caller, so its hints are put back afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(fill, Brand::cardFill(kScheme));
    painter.strokePath(border, QPen(Brand::withOpacity(Brand::lineInk(kScheme), kPopoverBorderOpacity), 1));
    painter.restore();
}

void TaskPopoverView::paintEvent(QPaintEvent*)
{
    if (!m_cardDrawn)
        return;
    QPainter painter(this);
    // The border lies inside the card's edge.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath card;
    // The outline is half a pixel inside the edge, so its radius shrinks by the same half to stay
    // concentric. The 1-pixel pen centred on it then covers exactly the outermost pixel.
    card.addRoundedRect(outline, kPopoverCornerRadius - 0.5, kPopoverCornerRadius - 0.5);
    paintCard(painter, card, card);
}

void TaskPopoverView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The labels hold texts already translated, so a new language shows only after they are set
    // again.
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

} // namespace lorvane
