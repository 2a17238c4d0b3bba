/*
 * Shows a captured image for review and lets the user start text recognition or discard it. The
 * constructor builds the layout with empty labels, retranslate() fills in the texts, and refresh()
 * copies the review, the running state and the error from the shared AppState into the widgets.
 * The buttons change only that state; the view then follows through its change signals. Both
 * retranslate() and those signals end in refresh(), so it is the one place where visibility and
 * enabled states are set.
 */
#include "views/editor/CaptureConfirmation.h"

#include "core/Localization.h"
#include "views/Accessibility.h"
#include "views/ViewBinding.h"
#include "views/brand/controls/BrandActionStyle.h"
#include "views/brand/controls/BrandLabel.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/palette/TypeScale.h"
#include "views/editor/ErrorLabel.h"
#include "views/editor/FittedImage.h"
#include "views/progress/ActivitySpinner.h"

#include <QBoxLayout>
#include <QEvent>
#include <QShortcut>

namespace lorvane {

namespace {

// The designs' text styles, in points.
constexpr qreal kConfirmationTitleSize = 18;
constexpr double kConfirmationBorderOpacity = 0.12;

} // namespace

CaptureConfirmation::CaptureConfirmation(AppState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("captureConfirmation"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);

    m_title = new BrandLabel(QString(), Brand::font(kConfirmationTitleSize, QFont::DemiBold), Brand::ink, this);
    m_title->setObjectName(QStringLiteral("captureTitle"));
    column->addWidget(m_title);
    m_hint = new BrandLabel(QString(), Brand::font(TypeScale::kCallout), Brand::mutedInk, this);
    m_hint->setObjectName(QStringLiteral("captureHint"));
    m_hint->setWordWrap(true);
    column->addWidget(m_hint);

    m_image = new FittedImage(kImageRadius, this);
    Accessibility::mark(m_image, Accessibility::Kind::image);
    m_image->setObjectName(QStringLiteral("capturedImage"));
    // The colours are passed as functions of the scheme rather than as fixed values, so they are
    // not tied to the scheme in force during construction.
    m_image->setFrame(
        Brand::cardFill,
        [](ColorScheme scheme) { return Brand::withOpacity(Brand::lineInk(scheme), kConfirmationBorderOpacity); },
        kImagePadding);
    m_image->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The image is the only item of the column with a stretch factor, so spare height goes to it
    // and not to the texts or buttons.
    column->addWidget(m_image, 1);

    // Spinner and text share one container, so refresh() shows or hides them with a single call,
    // and the accessible status has one widget to stand on.
    m_progress = new QWidget(this);
    m_progress->setObjectName(QStringLiteral("recognitionProgress"));
    Accessibility::mark(m_progress, Accessibility::Kind::status);
    auto* progressRow = new QHBoxLayout(m_progress);
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->setSpacing(kRowSpacing);
    progressRow->addWidget(new ActivitySpinner(Brand::ink, m_progress), 0, Qt::AlignVCenter);
    m_progressText = new BrandLabel(QString(), Brand::font(TypeScale::kCallout), Brand::ink, m_progress);
    progressRow->addWidget(m_progressText, 1, Qt::AlignVCenter);
    column->addWidget(m_progress);

    m_error = new ErrorLabel(this);
    m_error->setObjectName(QStringLiteral("captureError"));
    m_error->setFont(Brand::font(TypeScale::kCallout));
    column->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kRowSpacing);
    m_note = new BrandLabel(QString(), Brand::font(TypeScale::kCaption), Brand::mutedInk, this);
    m_note->setObjectName(QStringLiteral("captureNote"));
    m_note->setWordWrap(true);
    // The stretch gives the note the spare width of the row and so keeps the two buttons together
    // at its end.
    buttons->addWidget(m_note, 1, Qt::AlignVCenter);
    m_cancel = new BrandActionButton(QString(), false, this);
    m_cancel->setObjectName(QStringLiteral("captureCancelButton"));
    connect(m_cancel, &QPushButton::clicked, this, &CaptureConfirmation::cancel);
    buttons->addWidget(m_cancel, 0, Qt::AlignVCenter);
    m_recognize = new BrandActionButton(QString(), true, this);
    m_recognize->setObjectName(QStringLiteral("recognizeButton"));
    connect(m_recognize, &QPushButton::clicked, this, &CaptureConfirmation::recognize);
    buttons->addWidget(m_recognize, 0, Qt::AlignVCenter);
    column->addLayout(buttons);

    // Ctrl+Return anywhere on the screen presses Recognize; the button's own enabled state guards it.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        // Limits the shortcut to times when the focus is on this widget or one inside it, so it
        // does not fire from elsewhere in the window.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, m_recognize, [this] {
            if (m_recognize->isEnabled())
                m_recognize->click();
        });
    }

    // Runs before the signals are connected and ends in refresh(), so the widgets already match
    // the current state when the constructor returns.
    retranslate();
    follow(this, [this] {
        refresh();
    }).on(&m_state, &AppState::captureReviewChanged, &AppState::recognizingChanged, &AppState::errorChanged);
}

// Does nothing while a recognition runs, which keeps the review in place until the job has ended.
// Otherwise the error is cleared along with the review, so that an old message does not outlive
// the image it was about.
void CaptureConfirmation::cancel()
{
    if (m_state.recognizing())
        return;
    m_state.setCaptureReview(std::nullopt);
    m_state.setError(std::nullopt);
}

void CaptureConfirmation::recognize()
{
    // Repeats the check behind the button's enabled state, so the rule holds however this method
    // is called.
    if (m_state.recognizing())
        return;
    // The state refuses on its own while no review waits or a job is pending.
    m_state.recognizeCapture(m_recognizer);
}

void CaptureConfirmation::retranslate()
{
    m_title->setText(lorvane::tr(QStringLiteral("Captured area")));
    m_hint->setText(lorvane::tr(QStringLiteral("Review the image, then recognize its text on your Mac.")));
    m_image->setAccessibleName(lorvane::tr(QStringLiteral("Captured area")));
    m_progressText->setText(lorvane::tr(QStringLiteral("Recognizing text…")));
    // Accessible names are taken from the text just set, so the spoken and the visible wording
    // cannot drift apart.
    m_progress->setAccessibleName(m_progressText->text());
    m_note->setText(lorvane::tr(QStringLiteral("Recognition happens on your Mac.")));
    m_cancel->setText(lorvane::tr(QStringLiteral("Cancel")));
    m_cancel->setAccessibleName(m_cancel->text());
    m_recognize->setText(lorvane::tr(QStringLiteral("Recognize")));
    m_recognize->setAccessibleName(m_recognize->text());
    // The error message is translated in refresh(), so without this call it would stay in the
    // previous language.
    refresh();
}

void CaptureConfirmation::refresh()
{
    const auto& review = m_state.captureReview();
    // Without a review a null image is passed, so the previous capture is not kept on display.
    m_image->setImage(review ? review->image : QImage());
    const bool recognizing = m_state.recognizing();
    m_progress->setVisible(recognizing);
    m_cancel->setEnabled(!recognizing);
    m_recognize->setEnabled(!recognizing);
    const auto& error = m_state.error();
    m_error->setVisible(error.has_value());
    // The state holds the error as a translation key, which is looked up only here; this is what
    // lets a message already showing change its language.
    m_error->setText(error ? lorvane::tr(*error) : QString());
}

void CaptureConfirmation::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A language change can only be handled once the labels exist; m_title is the first of them to
    // be created, and the check skips events that arrive before it is set.
    if (event->type() == QEvent::LanguageChange && m_title)
        retranslate();
}

} // namespace lorvane
