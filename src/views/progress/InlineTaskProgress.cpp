#include "views/progress/InlineTaskProgress.h"

#include "views/Accessibility.h"
#include "views/ViewBinding.h"
#include "views/brand/controls/BrandLabel.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/palette/TypeScale.h"
#include "views/progress/ActivitySpinner.h"
#include "views/progress/TaskProgress.h"

#include "core/Localization.h"
#include "session/state/AppState.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace lorvane {

namespace {

constexpr int kHintMaximumWidth = 210;
constexpr qreal kCardCornerRadius = 10;
constexpr double kFillOpacity = 0.045;

} // namespace

InlineTaskProgress::InlineTaskProgress(AppState* state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("inlineTaskProgress"));
    // One element: its name joins the activity, the status and the hint.
    Accessibility::mark(this, Accessibility::Kind::combined);
    m_spinner = new ActivitySpinner(Brand::ink, this);
    m_title = new BrandLabel(QString(), Brand::font(TypeScale::kCallout, QFont::DemiBold), Brand::ink, this);
    m_title->setObjectName(QStringLiteral("inlineTaskTitle"));
    m_status = new BrandLabel(QString(), Brand::font(TypeScale::kCaption), Brand::mutedInk, this);
    m_status->setObjectName(QStringLiteral("inlineTaskStatus"));
    m_hint = new BrandLabel(QString(), Brand::font(TypeScale::kCaption), Brand::mutedInk, this);
    m_hint->setObjectName(QStringLiteral("inlineTaskHint"));
    m_hint->setWordWrap(true);
    // The hint stands at the trailing end of the row, but its lines start flush left: right-aligned, a second
    // line of one word hung under the end of the first.
    m_hint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_hint->setMaximumWidth(kHintMaximumWidth);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addStretch(1);
    texts->addWidget(m_title);
    texts->addWidget(m_status);
    texts->addStretch(1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    row->addLayout(texts);
    row->addStretch(1);
    row->addSpacing(4 - row->spacing());
    row->addWidget(m_hint, 0, Qt::AlignVCenter);

    // What runs follows the busy flag, the pending job's tool and recognition together.
    follow(this, [this] { refresh(); })
        .on(m_state, &AppState::busyChanged, &AppState::pendingChanged, &AppState::recognizingChanged,
            &AppState::statusChanged);
}

void InlineTaskProgress::refresh()
{
    m_title->setText(lorvane::tr(TaskProgress::activityTitle(m_state->activity())));
    m_status->setText(lorvane::tr(m_state->status()));
    m_hint->setText(lorvane::tr(QString::fromUtf8(TaskProgress::kHideHint)));
    // As wide as the hint needs up to its limit, wrapping beyond it; a wrapping label alone would pick a narrower
    // width than that.
    m_hint->setMinimumWidth(qMin(kHintMaximumWidth, m_hint->fontMetrics().horizontalAdvance(m_hint->text()) + 1));
    setAccessibleName(QStringList{m_title->text(), m_status->text(), m_hint->text()}.join(QLatin1Char(' ')));
}

void InlineTaskProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), kCardCornerRadius, kCardCornerRadius);
    painter.fillPath(card, Brand::withOpacity(Brand::ink(Brand::schemeOf(this)), kFillOpacity));
}

void InlineTaskProgress::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

} // namespace lorvane
