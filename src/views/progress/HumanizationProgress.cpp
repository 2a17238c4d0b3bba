/*
 * Builds the column shown during a rewrite and fills it from the session state. Signals for the
 * pending job, the result and the status all lead to `refresh`, which rereads everything: it
 * derives the steps, hands each one's state to its `StepMark`, and shows the bar only when
 * `TaskProgress` yields a share. `StepMark` shows a child spinner for the active state and paints
 * a symbol for the others. `TaskProgressBar` keeps the share as a whole number of thousandths and
 * paints itself from that.
 */
#include "views/progress/HumanizationProgress.h"

#include "views/Accessibility.h"
#include "views/ViewBinding.h"
#include "views/brand/controls/BrandLabel.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/artwork/Symbols.h"
#include "views/brand/palette/TypeScale.h"
#include "views/progress/ActivitySpinner.h"
#include "views/progress/TaskProgress.h"

#include "core/Localization.h"
#include "session/state/AppState.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace lorvane {

namespace {

constexpr qreal kProgressTitleSize = 19;
constexpr qreal kProgressStatusSize = 12;
constexpr qreal kStepSize = 13;
constexpr int kStepMarkSize = 24;
constexpr qreal kMarkSymbolSize = 20;
constexpr int kBarHeight = 6;

// This view keeps the light colours in a dark window too.
QColor lightInk(ColorScheme)
{
    // The scheme argument is ignored; it is there because labels and spinners take their colour as
    // a function of the scheme.
    return Brand::ink(ColorScheme::light);
}

QColor lightMutedInk(ColorScheme)
{
    return Brand::mutedInk(ColorScheme::light);
}

QColor lightLineInk(ColorScheme)
{
    return Brand::lineInk(ColorScheme::light);
}

// Gives the untranslated wording, which `refresh` passes through `tr`; a value outside the three
// states gives an empty string.
QString spokenState(WorkStepState state)
{
    switch (state) {
    case WorkStepState::waiting:
        return QStringLiteral("Waiting");
    case WorkStepState::active:
        return QStringLiteral("Processing…");
    case WorkStepState::complete:
        return QStringLiteral("Complete");
    }
    return {};
}

// A step's mark: a dashed circle while it waits, a spinner while it runs, a green check once it is done.
class StepMark : public QWidget
{
public:
    explicit StepMark(QWidget* parent) : QWidget(parent), m_spinner(new ActivitySpinner(lightInk, this))
    {
        setFixedSize(kStepMarkSize, kStepMarkSize);
        Accessibility::mark(this, Accessibility::Kind::decoration);
        // Centres the spinner by hand, as the mark has no layout: (24 − 16) / 2 puts it at 4, 4.
        m_spinner->move((kStepMarkSize - m_spinner->width()) / 2, (kStepMarkSize - m_spinner->height()) / 2);
        // Hidden explicitly, so that showing the row does not show the spinner and start its timer
        // before the step is active.
        m_spinner->hide();
    }

    void setState(WorkStepState state)
    {
        m_state = state;
        // Visibility is the spinner's switch: its show event starts the timer and its hide event
        // stops it. Setting the active state again leaves a visible spinner turning undisturbed.
        m_spinner->setVisible(state == WorkStepState::active);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The child spinner draws itself over the mark, so nothing may be painted beneath it.
        if (m_state == WorkStepState::active)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box((kStepMarkSize - kMarkSymbolSize) / 2, (kStepMarkSize - kMarkSymbolSize) / 2, kMarkSymbolSize,
                         kMarkSymbolSize);
        if (m_state == WorkStepState::waiting)
            Symbols::draw(painter, QStringLiteral("circle.dashed"), box, lightMutedInk(ColorScheme::light));
        else
            Symbols::draw(painter, QStringLiteral("checkmark.circle.fill"), box,
                          Brand::successGreen(ColorScheme::light));
    }

private:
    ActivitySpinner* m_spinner;
    WorkStepState m_state = WorkStepState::waiting;
};

} // namespace

TaskProgressBar::TaskProgressBar(QWidget* parent) : QProgressBar(parent)
{
    setRange(0, kRange);
    setTextVisible(false);
}

void TaskProgressBar::setShare(double share)
{
    // Shares outside 0 to 1 are clamped, then rounded to the nearest thousandth: 0.4237 becomes
    // 424, and `share` afterwards returns 0.424.
    setValue(int(std::lround(std::clamp(share, 0.0, 1.0) * kRange)));
}

QSize TaskProgressBar::sizeHint() const
{
    return {200, kBarHeight};
}

QSize TaskProgressBar::minimumSizeHint() const
{
    return {kBarHeight * 2, kBarHeight};
}

void TaskProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track keeps its height of 6 and is centred when the widget is given more.
    const QRectF track(0, (height() - kBarHeight) / 2.0, width(), kBarHeight);
    const qreal radius = kBarHeight / 2.0;
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    painter.fillPath(trackPath, Brand::withOpacity(lightLineInk(ColorScheme::light), 0.1));
    // At zero only the track is drawn; the minimum width below would otherwise show progress where
    // there is none.
    if (value() <= 0)
        return;
    QRectF done = track;
    // The filled part is never narrower than it is high, so its rounded ends keep their shape: on
    // a bar 200 wide, a share of 0.01 gives 2, which is raised to 6.
    done.setWidth(qMax(track.height(), track.width() * share()));
    QPainterPath donePath;
    donePath.addRoundedRect(done, radius, radius);
    painter.fillPath(donePath, lightInk(ColorScheme::light));
}

// `state` must not be null, since `refresh` uses it unchecked. The labels stay empty until the
// first `refresh`, which needs every row, label and bar made here; following the state therefore
// comes last.
HumanizationProgress::HumanizationProgress(AppState* state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("humanizationProgress"));
    setMaximumWidth(kMaximumWidth);
    // The vertical policy makes the hint's height the upper limit, so a layout does not stretch
    // the column beyond it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    m_title = new BrandLabel(QString(), Brand::font(kProgressTitleSize, QFont::DemiBold), lightLineInk, this);
    m_title->setObjectName(QStringLiteral("humanizationTitle"));
    m_title->setWordWrap(true);
    m_status = new BrandLabel(QString(), Brand::font(kProgressStatusSize), lightMutedInk, this);
    m_status->setObjectName(QStringLiteral("humanizationStatus"));
    m_status->setWordWrap(true);
    auto* header = new QVBoxLayout;
    header->setSpacing(7);
    header->addWidget(m_title);
    header->addWidget(m_status);

    auto* stepColumn = new QVBoxLayout;
    stepColumn->setSpacing(17);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("humanizationStep%1").arg(i));
        // One element per step: its name is the step, its description the step's state.
        Accessibility::mark(row, Accessibility::Kind::combined);
        auto* mark = new StepMark(row);
        auto* title = new BrandLabel(QString(), Brand::font(kStepSize), lightLineInk, row);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(12);
        rowLayout->addWidget(mark, 0, Qt::AlignVCenter);
        rowLayout->addWidget(title, 1, Qt::AlignVCenter);
        stepColumn->addWidget(row);
        m_rows[i] = {row, mark, title};
    }

    m_bar = new TaskProgressBar(this);
    m_bar->setObjectName(QStringLiteral("humanizationProgressBar"));
    m_hint = new BrandLabel(QString(), Brand::font(TypeScale::kCaption), lightMutedInk, this);
    m_hint->setObjectName(QStringLiteral("humanizationHint"));
    m_hint->setWordWrap(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addLayout(header);
    column->addLayout(stepColumn);
    column->addWidget(m_bar);
    column->addWidget(m_hint);

    follow(this, [this] {
        refresh();
    }).on(m_state, &AppState::pendingChanged, &AppState::resultChanged, &AppState::statusChanged);
}

QSize HumanizationProgress::sizeHint() const
{
    // The layout supplies the height, counting the lines the wrapping labels need at that width,
    // so a longer translation makes the hint taller.
    return {kMaximumWidth, heightForWidth(kMaximumWidth)};
}

void HumanizationProgress::refresh()
{
    m_title->setText(lorvane::tr(QStringLiteral("Humanizing your text…")));
    // A bare percentage says nothing to someone who cannot see what it belongs to.
    m_bar->setAccessibleName(m_title->text());
    m_status->setText(lorvane::tr(m_state->status()));
    // The list must hold at least as many steps as there are rows, because the loop indexes it by
    // row without a check.
    m_steps = HumanizationStep::steps(m_state->pending(), m_state->result());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const HumanizationStep& step = m_steps[i];
        const StepRow& row = m_rows[i];
        // `StepRow` holds the mark as a plain widget because `StepMark` is local to this source;
        // the cast holds as the constructor puts nothing else there.
        static_cast<StepMark*>(row.mark)->setState(step.state);
        row.title->setText(lorvane::tr(step.title));
        row.title->setFont(
            Brand::font(kStepSize, step.state == WorkStepState::active ? QFont::DemiBold : QFont::Normal));
        row.title->setColour(step.state == WorkStepState::waiting ? lightMutedInk : lightLineInk);
        // Taken from the label after its text is set, so the spoken name matches the translated
        // title on screen.
        row.row->setAccessibleName(row.title->text());
        row.row->setAccessibleDescription(lorvane::tr(spokenState(step.state)));
    }
    const auto share = TaskProgress::barValue(m_state->pending(), m_state->result());
    // Without a share the bar is hidden rather than shown at zero, and it keeps its former value
    // until the next share arrives.
    m_bar->setVisible(share.has_value());
    if (share)
        m_bar->setShare(*share);
    m_hint->setText(lorvane::tr(QString::fromUtf8(TaskProgress::kHideHint)));
}

// A language change sends no signal from the state, so the texts are translated again here through
// a full `refresh`.
void HumanizationProgress::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

} // namespace lorvane
