/*
 * Draws the sidebar's update card and manages the popover that opens from it. Both widgets follow
 * the signals of AppState and read the release and phase afresh on each refresh, leaving the
 * decisions to UpdateRules. Whether the popover should be open is kept in SettingsModel, and the
 * card brings the popup into line with that flag and with the presence of a release. A click first
 * sets the flag and opens the popover, then starts the installation if the rules allow it; later
 * progress arrives through the signals.
 */
#include "settings/update/UpdateCard.h"

#include "settings/controls/SettingsLabel.h"
#include "settings/window/SettingsModel.h"
#include "settings/update/UpdateRules.h"

#include "core/Localization.h"
#include "core/Preferences.h"
#include "platform/ApplicationBundle.h"
#include "session/state/AppState.h"
#include "session/update/AppUpdate.h"
#include "views/Accessibility.h"
#include "views/ViewBinding.h"
#include "views/brand/artwork/Symbols.h"
#include "views/brand/controls/BrandActionStyle.h"
#include "views/brand/controls/BrandLabel.h"
#include "views/brand/controls/FocusRing.h"
#include "views/brand/menus/BrandPopup.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/palette/TypeScale.h"
#include "views/editor/ErrorLabel.h"
#include "views/progress/ActivitySpinner.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace lorvane {

namespace {

constexpr qreal kFillOpacity = 0.08;
constexpr qreal kBorderOpacity = 0.15;

QColor popoverText(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? Brand::grey(0.95) : Brand::rgb(0.14, 0.15, 0.24);
}

QFont titleFont()
{
    return Brand::font(UpdateCard::kTitleSize, QFont::DemiBold);
}

// How this copy was installed does not change while it runs.
bool packaged()
{
    static const bool value = ApplicationBundle::packaged();
    return value;
}

} // namespace

// The rows for all bodies are built once, in one column, and present() shows the one that applies.
// Hidden rows take no room in the layout, so no row has to be created or removed as the phase
// changes.
UpdatePopover::UpdatePopover(AppState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("updatePopover"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);
    m_title = new BrandLabel(QString(), titleFont(), popoverText, this);
    m_title->setObjectName(QStringLiteral("updatePopoverTitle"));
    column->addWidget(m_title);

    m_progress = new QWidget(this);
    auto* progress = new QHBoxLayout(m_progress);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(10);
    progress->addWidget(new ActivitySpinner(popoverText, m_progress), 0, Qt::AlignVCenter);
    m_progressText = new BrandLabel(QString(), Brand::font(TypeScale::kCallout), popoverText, m_progress);
    m_progressText->setObjectName(QStringLiteral("updateProgressText"));
    m_progressText->setWordWrap(true);
    progress->addWidget(m_progressText, 1);
    column->addWidget(m_progress);

    m_failure = new QWidget(this);
    auto* failure = new QVBoxLayout(m_failure);
    failure->setContentsMargins(0, 0, 0, 0);
    failure->setSpacing(kSpacing);
    m_failureText = new ErrorLabel(m_failure);
    m_failureText->setObjectName(QStringLiteral("updateFailure"));
    m_failureText->setFont(Brand::font(TypeScale::kCallout));
    failure->addWidget(m_failureText);
    auto* retryRow = new QHBoxLayout;
    retryRow->addStretch(1);
    m_tryAgain = new BrandActionButton(QString(), true, m_failure);
    m_tryAgain->setObjectName(QStringLiteral("updateTryAgain"));
    connect(m_tryAgain, &QPushButton::clicked, this, [this] {
        // The popover stays and follows the new attempt.
        QCoro::Task<void> installing = m_state.installUpdate();
        Q_UNUSED(installing);
    });
    retryRow->addWidget(m_tryAgain);
    failure->addLayout(retryRow);
    column->addWidget(m_failure);

    m_refusal = new ErrorLabel(this);
    m_refusal->setObjectName(QStringLiteral("updateRefusal"));
    m_refusal->setFont(Brand::font(TypeScale::kCallout));
    column->addWidget(m_refusal);

    m_manual = new BrandLabel(QString(), Brand::font(TypeScale::kCallout), popoverText, this);
    m_manual->setObjectName(QStringLiteral("updateManual"));
    m_manual->setWordWrap(true);
    column->addWidget(m_manual);

    // The language is followed along with the state because present() translates the texts each
    // time it runs.
    follow(this, [this] { refresh(); })
        .on(&m_state, &AppState::updateChanged, &AppState::updatePhaseChanged)
        .onPreferences({Preferences::kUiLanguage});
}

void UpdatePopover::refresh()
{
    const std::optional<ReleaseInfo>& release = m_state.update();
    present(release ? release->version : QString(), m_state.updatePhase(), AppUpdate::canInstall());
}

// Sets the text of every row, shown or not, and then makes just the row for the current body
// visible. The failure and refusal rows share the phase's message; they differ in that only the
// failure row holds the button.
void UpdatePopover::present(const QString& version, const UpdatePhase& phase, bool selfInstalls)
{
    m_title->setText(UpdateRules::popoverTitle(version, selfInstalls));
    const UpdateRules::Body body = UpdateRules::body(phase, selfInstalls);
    m_progress->setVisible(body == UpdateRules::Body::downloading || body == UpdateRules::Body::installing);
    m_progressText->setText(lorvane::tr(body == UpdateRules::Body::installing
                                            ? QStringLiteral("Installing\u2026 Lorvane will restart.")
                                            : QStringLiteral("Downloading the update\u2026")));
    m_failure->setVisible(body == UpdateRules::Body::failed);
    m_failureText->setText(lorvane::tr(phase.message()));
    m_tryAgain->setText(lorvane::tr(QStringLiteral("Try again")));
    // The button's width depends on its translated text, so the layout must ask for its size
    // again.
    m_tryAgain->updateGeometry();
    m_refusal->setVisible(body == UpdateRules::Body::refused);
    m_refusal->setText(lorvane::tr(phase.message()));
    m_manual->setVisible(body == UpdateRules::Body::manual);
    m_manual->setText(UpdateRules::manualUpdate(packaged()));
    // The popover grows or shrinks with what it says.
    if (auto* popup = qobject_cast<BrandPopup*>(parentWidget()))
        popup->refit();
}

UpdateCard::UpdateCard(AppState& state, SettingsModel& model, QWidget* parent)
    : QAbstractButton(parent), m_state(state), m_model(model)
{
    setObjectName(QStringLiteral("updateCard"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FocusRing::follow(this);
    // The spinner is in no layout; resizeEvent() places it.
    m_spinner = new ActivitySpinner(Brand::ink, this);
    m_spinner->hide();
    connect(this, &QAbstractButton::clicked, this, &UpdateCard::clickedCard);
    follow(this, [this] { refresh(); })
        .on(&m_state, &AppState::updateChanged, &AppState::updatePhaseChanged)
        .on(&m_model, &SettingsModel::updatePresentedChanged)
        .onPreferences({Preferences::kUiLanguage});
}

BrandPopup* UpdateCard::popover() const
{
    // A QPointer, so this becomes null by itself once the popup is deleted.
    return m_popover;
}

void UpdateCard::clickedCard()
{
    // With a failed phase that counts as a refusal this is false, and the click just shows the
    // message; after a failure that may be retried it is true, and the click starts a new attempt.
    const bool install = UpdateRules::cardInstalls(m_state.updatePhase(), AppUpdate::canInstall());
    // Opened first, so it reads "Downloading the update…" from the first moment.
    m_model.setUpdatePresented(true);
    // The model's signal may already have opened the popover through refresh(); this call then
    // finds it and does nothing.
    presentPopover();
    if (!install)
        return;
    // The task is dropped without waiting. A QCoro coroutine starts at once and continues after
    // its Task object is gone, so the click handler returns while the installation goes on.
    QCoro::Task<void> installing = m_state.installUpdate();
    Q_UNUSED(installing);
}

void UpdateCard::refresh()
{
    present(m_state.update(), m_state.updatePhase(), AppUpdate::canInstall());
    presentPopover();
}

void UpdateCard::present(const std::optional<ReleaseInfo>& release, const UpdatePhase& phase, bool selfInstalls)
{
    // Without a known release the card is hidden altogether.
    setVisible(release.has_value());
    setEnabled(UpdateRules::cardEnabled(phase));
    m_spinner->setVisible(UpdateRules::cardSpins(phase));
    // Kept for paintEvent(), which draws the version line but gets no release.
    m_version = release ? release->version : QString();
    setText(UpdateRules::cardTitle(selfInstalls));
    setAccessibleName(UpdateRules::cardName(m_version, selfInstalls));
    // The size hint depends on the title. The repaint is asked for separately because the version
    // can change while the title stays the same.
    updateGeometry();
    update();
}

// Makes the popup match what is wanted, so it may be called at any time: it closes an open popup
// that is no longer wanted, leaves a wanted one alone and builds one where there is none. A set
// flag without a release opens nothing.
void UpdateCard::presentPopover()
{
    const bool wanted = m_model.updatePresented() && m_state.update().has_value();
    if (!wanted) {
        if (m_popover)
            m_popover->close();
        return;
    }
    if (m_popover)
        return;
    auto* popup = new BrandPopup(this);
    popup->setObjectName(QStringLiteral("updatePopup"));
    // Deletion on close is what empties m_popover, so a later request builds a fresh popup.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setContent(new UpdatePopover(m_state, popup));
    // Stored before open(), so that a refresh during opening finds this popup and does not build a
    // second.
    m_popover = popup;
    // Without this the flag would stay set after the user closes the popup, and the next refresh
    // would open it again.
    connect(popup, &BrandPopup::closed, this, [this] { m_model.setUpdatePresented(false); });
    popup->open(PopupPlacement::Edge::right);
}

QSize UpdateCard::sizeHint() const
{
    // The height is two lines with a gap of 2, plus padding: lines of 16 and 13 give 31 + 20 = 51.
    // The width is that of the title plus 18 + 10 + 10 + 8 for symbol, gaps and dot and 24 for
    // padding, so a title of 100 asks for 170. The version line does not count towards the width;
    // it is cut short if it is longer.
    const QFontMetrics title(titleFont());
    const QFontMetrics caption(Brand::font(TypeScale::kCaption));
    const int height = title.height() + 2 + caption.height();
    const int width = kSymbolFrame + kSpacing + title.horizontalAdvance(text()) + kSpacing + qCeil(kDotSize);
    return {width + 2 * kPaddingX, height + 2 * kPaddingY};
}

QSize UpdateCard::minimumSizeHint() const
{
    // The narrowest card keeps the symbol and its padding, 18 + 24 = 42, while the height stays
    // that of the full card.
    return {kSymbolFrame + 2 * kPaddingX, sizeHint().height()};
}

void UpdateCard::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // The spinner stands where the arrow is drawn otherwise.
    m_spinner->move(kPaddingX + (kSymbolFrame - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void UpdateCard::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = Brand::schemeOf(this);
    const QColor ink = Brand::ink(scheme);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so it dims the whole card: 0.6 while disabled, 0.82 while
    // pressed.
    painter.setOpacity(isEnabled() ? (isDown() ? 0.82 : 1.0) : 0.6);
    const QRectF box = QRectF(rect());
    QPainterPath shape;
    // The half-pixel inset keeps the outline, one wide, inside the widget.
    shape.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5, kRadius - 0.5);
    painter.fillPath(shape, Brand::withOpacity(ink, kFillOpacity));
    painter.strokePath(shape, QPen(Brand::withOpacity(ink, kBorderOpacity), 1));

    const qreal centre = box.height() / 2;
    const QRectF symbolFrame(kPaddingX, centre - kSymbolFrame / 2.0, kSymbolFrame, kSymbolFrame);
    // isHidden() reports the spinner's own state; isVisible() would also be false while a parent
    // is hidden.
    if (m_spinner->isHidden()) {
        const QRectF symbol(symbolFrame.center().x() - kSymbolSize / 2, centre - kSymbolSize / 2, kSymbolSize,
                            kSymbolSize);
        Symbols::draw(painter, QStringLiteral("arrow.down.circle.fill"), symbol, ink);
    }

    // The texts get what lies between symbol and dot: in a card 200 wide, left is 40, dotLeft is
    // 180 and room is 180 - 10 - 40 = 130. A very narrow card gives 0, not a negative width.
    const qreal left = kPaddingX + kSymbolFrame + kSpacing;
    const qreal dotLeft = box.width() - kPaddingX - kDotSize;
    const qreal room = qMax<qreal>(0, dotLeft - kSpacing - left);
    // The title shrinks to at most 0.82 of its size before it is cut short, and stays on one line.
    QFont title = titleFont();
    const qreal natural = QFontMetricsF(title).horizontalAdvance(text());
    // With 130 of room, a title 140 wide gets floor(13 × 130 / 140) = 12 pixels. The floor of the
    // range is round(13 × 0.82) = 11, so a title 200 wide stops there and is elided below.
    if (natural > room && natural > 0)
        title.setPixelSize(qMax(qRound(kTitleSize * kMinimumScale), qFloor(kTitleSize * room / natural)));
    const QFont caption = Brand::font(TypeScale::kCaption);
    const qreal titleHeight = QFontMetricsF(title).height();
    const qreal captionHeight = QFontMetricsF(caption).height();
    // Centres both lines as one block, measured with the title font after any shrinking, so a
    // smaller title stays centred too.
    const qreal top = centre - (titleHeight + 2 + captionHeight) / 2;
    painter.setFont(title);
    painter.setPen(ink);
    painter.drawText(QRectF(left, top, room, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(title).elidedText(text(), Qt::ElideRight, qFloor(room)));
    const QString version = UpdateRules::versionLine(m_version);
    painter.setFont(caption);
    painter.setPen(Brand::mutedInk(scheme));
    // The version line keeps its font size and is only elided.
    painter.drawText(QRectF(left, top + titleHeight + 2, room, captionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(caption).elidedText(version, Qt::ElideRight, qFloor(room)));

    // No pen, so the dot has no outline that would make it larger than kDotSize.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Brand::notice());
    painter.drawEllipse(QRectF(dotLeft, centre - kDotSize / 2, kDotSize, kDotSize));
    // Painted last so that nothing covers the ring.
    FocusRing::paintIfShown(painter, this, kRadius);
}

} // namespace lorvane
