/*
 * Builds the editor screen as one column of widgets and keeps it in step with the application
 * state. The constructor builds everything once, fills in the texts and then binds refresh() to
 * the state's signals. refresh() takes a snapshot, has the rules turn it into a layout and applies
 * that to the widgets. The start and end of a rewrite pass through runningChanged(), which looks
 * after the focus and drives an animation whose steps are drawn by applyRunning(). The document
 * editor and the action row begin as empty placeholders, which setEditorCard() and setActions()
 * swap for the real widgets.
 */
#include "views/editor/EditorScreen.h"

#include "core/Localization.h"
#include "core/Notifier.h"
#include "core/Preferences.h"
#include "session/state/AppState.h"
#include "views/Accessibility.h"
#include "views/FocusOrder.h"
#include "views/Motion.h"
#include "views/ShapeMask.h"
#include "views/ViewBinding.h"
#include "views/brand/controls/BrandLabel.h"
#include "views/brand/controls/BrandSegments.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/menus/LanguageMenu.h"
#include "views/brand/artwork/Symbols.h"
#include "views/brand/palette/TypeScale.h"
#include "views/editor/CardTransition.h"
#include "views/editor/ErrorLabel.h"
#include "views/editor/FittedImage.h"
#include "views/editor/PageFade.h"
#include "views/gauge/SignalSummary.h"
#include "views/panel/PanelRules.h"
#include "views/progress/HumanizationProgress.h"
#include "views/progress/InlineTaskProgress.h"
#include "views/toolbar/PanelDragArea.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsBlurEffect>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextEdit>
#include <QVariantAnimation>

#include <utility>

namespace lorvane {

namespace {

// The designs' text styles, in points.
constexpr int kHeaderSpacing = 8;
constexpr int kPreviewRadius = 6;
constexpr int kHideButtonSize = 24;
constexpr int kPreviewHideSymbolSize = 12;
constexpr int kHintSymbolSize = 12;
constexpr int kHintSpacing = 6;
/// The step list's veil, white in every scheme, as the step list is always drawn light.
constexpr double kStepListVeil = 0.88;

/// A button whose whole box is its face: a symbol in the muted ink, nothing else.
class MutedSymbolButton : public QAbstractButton
{
public:
    MutedSymbolButton(const QString& symbol, int symbolSize, QWidget* parent)
        : QAbstractButton(parent), m_symbol(symbol), m_symbolSize(symbolSize)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The symbol keeps its own size in the middle of a larger click area: at 12 in a button of
        // 24, 6 stay free on each side.
        QRectF box(0, 0, m_symbolSize, m_symbolSize);
        box.moveCenter(QRectF(rect()).center());
        // The dimming is the only sign of a press, as the button draws no frame or background.
        painter.setOpacity(isDown() ? 0.6 : 1);
        Symbols::draw(painter, m_symbol, box, Brand::mutedInk(Brand::schemeOf(this)));
    }

private:
    QString m_symbol;
    int m_symbolSize;
};

/// A symbol drawn in the muted ink, as the lead of a line of text.
class SymbolMark : public QWidget
{
public:
    SymbolMark(const QString& symbol, int size, QWidget* parent) : QWidget(parent), m_symbol(symbol)
    {
        setFixedSize(size, size);
        Accessibility::mark(this, Accessibility::Kind::decoration);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::draw(painter, m_symbol, QRectF(rect()), Brand::mutedInk(Brand::schemeOf(this)));
    }

private:
    QString m_symbol;
};

} // namespace

/// The veil under the step list of a running rewrite: white, mostly opaque, in the card's rounded shape. It draws
/// its own smoothed corners; a mask would cut them square (and is not honoured under its fade).
class StepListVeil : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(ShapeMask::rounded(QRectF(rect()), EditorScreen::kCardRadius), Brand::white(kStepListVeil));
    }
};

/// The editor card: a white page with rounded corners holding the document editor, and above it the step
/// list of a running rewrite on its veil. Both layers fill the card; the step list can stand a few points
/// lower while it comes and goes.
class EditorCardFrame : public QWidget
{
public:
    EditorCardFrame(QWidget* editor, QWidget* stepList, QWidget* parent)
        : QWidget(parent), m_editor(editor), m_stepList(stepList)
    {
        // Children stack in the order they are added, so the step list, taken in second, lies
        // above the editor. The frame has no layout of its own: place() sets both geometries.
        editor->setParent(this);
        stepList->setParent(this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    void setStepListOffset(qreal offset)
    {
        m_offset = offset;
        // No resize event follows a change of offset, so the layers are placed here.
        place();
    }

    // Only the editor decides the card's size; the step list has to fit into whatever that gives.
    QSize sizeHint() const override { return m_editor->sizeHint(); }
    QSize minimumSizeHint() const override { return m_editor->minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

    // The page is painted by the frame, beneath both layers, so it stays solid while the editor
    // above it fades.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), EditorScreen::kCardRadius, EditorScreen::kCardRadius);
        // White in either scheme: the document is always a light page.
        painter.fillPath(shape, Brand::white());
    }

private:
    void place()
    {
        m_editor->setGeometry(rect());
        // The step list keeps the card's full size and only moves, by whole pixels: an offset of
        // 7.6 puts it 8 lower, and the part that passes the bottom edge is clipped by the frame.
        m_stepList->setGeometry(rect().translated(0, qRound(m_offset)));
    }

    QWidget* m_editor;
    QWidget* m_stepList;
    qreal m_offset = 0;
};

namespace {

/// A widget holding one other that fills it; the editor's fade and blur each need a widget of their own.
QWidget* wrapper(const QString& name, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(name);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return widget;
}

/// Puts `next` where `current` stands in its parent's layout and deletes `current`.
void replace(QWidget* current, QWidget* next)
{
    QWidget* parent = current->parentWidget();
    next->setParent(parent);
    // replaceWidget() hands back the old widget's layout item without freeing it, so it is deleted
    // here. The new widget takes over the old one's place in the layout.
    delete parent->layout()->replaceWidget(current, next);
    delete current;
    // setParent() hides a widget, so the new one has to be shown again.
    next->show();
}

} // namespace

EditorScreen::EditorScreen(AppState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("editorScreen"));
    build();

    retranslate();
    // Set after the first retranslate(), which already refreshes the screen, so that filling in
    // the first title does not count as a change of tool.
    m_built = true;
    // These signals and the animation preference are what bring the screen up to date. A state
    // value that refresh() or its snapshot newly depends on needs its signal added here, or the
    // screen shows it late.
    follow(this, [this] { refresh(); })
        .on(&m_state, &AppState::modeChanged, &AppState::languageChanged, &AppState::pendingChanged,
            &AppState::busyChanged, &AppState::resultChanged, &AppState::showOriginalChanged,
            &AppState::capturePreviewChanged, &AppState::inputChanged, &AppState::errorChanged)
        .onPreferences({Preferences::kDisableAnimations});
}

// Widgets are added in the order they stand on the screen, from top to bottom. Most of them are
// made without text, which retranslate() and refresh() supply.
void EditorScreen::build()
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(kSpacing);

    m_column->addWidget(buildHeader());

    m_switch = new BrandSegments<bool>(QString(), m_state.showOriginal(), {}, this);
    m_switch->setObjectName(QStringLiteral("textViewSwitch"));
    // The choice goes to the state alone; refresh() sets the selection from there, so the switch
    // and the state cannot drift apart.
    connect(m_switch, &BrandSegmentsBar::chosen, this, [this] { m_state.setShowOriginal(m_switch->selection()); });
    m_column->addWidget(m_switch);

    m_column->addWidget(buildPreview());
    m_column->addWidget(buildHint());
    // The card has the column's only stretch, so it takes the height that the other rows leave.
    m_column->addWidget(buildCard(), 1);

    m_progress = new CardTransition(new InlineTaskProgress(&m_state), this);
    m_progress->setObjectName(QStringLiteral("ravizezuProgress"));
    m_column->addWidget(m_progress);

    // Starts without an assessment. refresh() fills the card through this pointer and shows or
    // hides it through the transition around it.
    m_assessmentCard = new SignalSummary({}, false);
    m_assessmentCard->setObjectName(QStringLiteral("assessmentCard"));
    m_assessment = new CardTransition(m_assessmentCard, this);
    m_assessment->setObjectName(QStringLiteral("assessment"));
    m_column->addWidget(m_assessment);

    m_draftAssessmentCard = new SignalSummary({}, true);
    m_draftAssessmentCard->setObjectName(QStringLiteral("draftAssessmentCard"));
    m_draftAssessment = new CardTransition(m_draftAssessmentCard, this);
    m_draftAssessment->setObjectName(QStringLiteral("draftAssessment"));
    m_column->addWidget(m_draftAssessment);

    m_draftNotAssessed = new BrandLabel(QString(), Brand::font(TypeScale::kCaption), Brand::mutedInk, this);
    m_draftNotAssessed->setObjectName(QStringLiteral("draftNotAssessed"));
    m_draftNotAssessed->setWordWrap(true);
    m_column->addWidget(m_draftNotAssessed);

    m_generationTime = new BrandLabel(QString(), Brand::font(TypeScale::kCaption), Brand::mutedInk, this);
    m_generationTime->setObjectName(QStringLiteral("generationTime"));
    m_column->addWidget(m_generationTime);

    m_error = new ErrorLabel(this);
    m_error->setObjectName(QStringLiteral("editorError"));
    m_error->setFont(Brand::font(TypeScale::kCallout));
    m_column->addWidget(m_error);

    m_actions = new QWidget(this);
    m_actions->setObjectName(QStringLiteral("editorActionsPlace"));
    m_column->addWidget(m_actions);
}

QWidget* EditorScreen::buildHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("editorHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kHeaderSpacing);

    m_title = new BrandLabel(QString(), Brand::font(kTitleSize, QFont::DemiBold), Brand::ink, header);
    m_title->setObjectName(QStringLiteral("editorTitle"));
    m_titleFade = new QGraphicsOpacityEffect(m_title);
    m_titleFade->setEnabled(false);
    m_title->setGraphicsEffect(m_titleFade);
    m_titleAnimation = new QVariantAnimation(this);
    m_titleAnimation->setDuration(PanelRules::kAnimationMs);
    m_titleAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    m_titleAnimation->setStartValue(0.0);
    m_titleAnimation->setEndValue(1.0);
    connect(m_titleAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_titleFade->setOpacity(value.toReal());
        // The effect is on only while the title is partly transparent. At the last step, when the
        // value reaches 1, it goes off and the title is painted directly again.
        m_titleFade->setEnabled(value.toReal() < 1);
    });
    row->addWidget(m_title, 0, Qt::AlignVCenter);

    m_dragArea = new PanelDragArea(header);
    m_dragArea->setObjectName(QStringLiteral("editorDragArea"));
    m_dragArea->setMinimumWidth(kDragAreaMinimumWidth);
    m_dragArea->setFixedHeight(kHeaderHeight);
    m_dragArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The drag area has the row's only stretch: it fills the gap between the title and the
    // language menu, and keeps its minimum width when the header gets narrow.
    row->addWidget(m_dragArea, 1, Qt::AlignVCenter);

    m_language = new LanguageMenu(QStringLiteral("Text language"), m_state.language(), false, true, header);
    m_language->setObjectName(QStringLiteral("documentLanguageMenu"));
    connect(m_language, &BrandMenuButton::chosen, this, [this] { m_state.setLanguage(m_language->selection()); });
    row->addWidget(m_language, 0, Qt::AlignVCenter);
    return header;
}

QWidget* EditorScreen::buildPreview()
{
    m_preview = new QWidget(this);
    m_preview->setObjectName(QStringLiteral("capturePreviewStrip"));
    auto* row = new QHBoxLayout(m_preview);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);

    m_previewImage = new FittedImage(kPreviewRadius, m_preview);
    Accessibility::mark(m_previewImage, Accessibility::Kind::image);
    m_previewImage->setObjectName(QStringLiteral("capturePreviewImage"));
    m_previewImage->setFixedSize(kPreviewWidth, kPreviewHeight);
    row->addWidget(m_previewImage, 0, Qt::AlignVCenter);

    m_previewNote = new BrandLabel(QString(), Brand::font(TypeScale::kCaption), Brand::mutedInk, m_preview);
    m_previewNote->setObjectName(QStringLiteral("capturePreviewNote"));
    m_previewNote->setWordWrap(true);
    row->addWidget(m_previewNote, 1, Qt::AlignVCenter);

    auto* hide = new MutedSymbolButton(QStringLiteral("xmark"), kPreviewHideSymbolSize, m_preview);
    hide->setObjectName(QStringLiteral("hidePreviewButton"));
    hide->setFixedSize(kHideButtonSize, kHideButtonSize);
    // Clears the preview in the state instead of hiding the strip here, so the strip's visibility
    // still comes from the layout alone.
    connect(hide, &QAbstractButton::clicked, this, [this] { m_state.setCapturePreview(std::nullopt); });
    m_hidePreview = hide;
    row->addWidget(hide, 0, Qt::AlignVCenter);
    return m_preview;
}

QWidget* EditorScreen::buildHint()
{
    m_hint = new QWidget(this);
    m_hint->setObjectName(QStringLiteral("shortTextHint"));
    // One label to assistive technology: the symbol only leads the eye to the text.
    Accessibility::mark(m_hint, Accessibility::Kind::combined);
    auto* row = new QHBoxLayout(m_hint);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kHintSpacing);
    // Aligned to the top, so the symbol stays beside the first line when the text wraps.
    row->addWidget(new SymbolMark(QStringLiteral("info.circle"), kHintSymbolSize, m_hint), 0, Qt::AlignTop);
    m_hintText = new BrandLabel(QString(), Brand::font(TypeScale::kCaption), Brand::mutedInk, m_hint);
    m_hintText->setObjectName(QStringLiteral("shortTextHintText"));
    m_hintText->setWordWrap(true);
    row->addWidget(m_hintText, 1);
    return m_hint;
}

// Nests the card from the outside in: the frame, the fade wrapper, the blur wrapper, then the
// editor's placeholder. The step list is the frame's second layer, beside the fade wrapper, so the
// editor's fade and blur do not touch it.
QWidget* EditorScreen::buildCard()
{
    // The editor fades inside one wrapper and blurs inside another: a widget carries one effect at a time.
    m_editorFade = wrapper(QStringLiteral("editorCardContent"), nullptr);
    // The text fades onto the card's white page, as the step list's veil expects beneath it.
    m_fade = new PageFade(Brand::white(), kCardRadius, m_editorFade);
    m_fade->setEnabled(false);
    m_editorFade->setGraphicsEffect(m_fade);
    m_editorBlur = wrapper(QStringLiteral("editorCardBlur"), m_editorFade);
    m_editorFade->layout()->addWidget(m_editorBlur);
    m_blur = new QGraphicsBlurEffect(m_editorBlur);
    m_blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
    m_blur->setEnabled(false);
    m_editorBlur->setGraphicsEffect(m_blur);
    m_editor = new QWidget(m_editorBlur);
    m_editor->setObjectName(QStringLiteral("editorCardPlace"));
    m_editorBlur->layout()->addWidget(m_editor);

    // Made without a parent; the card frame below takes it over together with the editor's outer
    // wrapper.
    m_stepList = new StepListVeil;
    m_stepList->setObjectName(QStringLiteral("stepListOverlay"));
    m_stepListFade = new QGraphicsOpacityEffect(m_stepList);
    m_stepList->setGraphicsEffect(m_stepListFade);
    auto* padding = new QVBoxLayout(m_stepList);
    padding->setContentsMargins(kStepListPadding, kStepListPadding, kStepListPadding, kStepListPadding);
    auto* steps = new HumanizationProgress(&m_state, m_stepList);
    // The blur sits on the steps and the fade on the veil around them, so each widget has one
    // effect and the veil's edge stays sharp.
    m_stepListBlur = new QGraphicsBlurEffect(steps);
    m_stepListBlur->setBlurHints(QGraphicsBlurEffect::QualityHint);
    m_stepListBlur->setEnabled(false);
    steps->setGraphicsEffect(m_stepListBlur);
    // The column stays compact in the middle of the card, as wide as its limit where the card allows.
    padding->addWidget(steps, 0, Qt::AlignCenter);
    // Hidden explicitly, so that showing the card does not bring it up. applyRunning() shows it
    // once the progress is above 0.
    m_stepList->hide();

    m_card = new EditorCardFrame(m_editorFade, m_stepList, this);
    m_card->setObjectName(QStringLiteral("editorCard"));

    // Gets no start or end value here: runningChanged() sets both before each start.
    m_runningAnimation = new QVariantAnimation(this);
    m_runningAnimation->setDuration(PanelRules::kAnimationMs);
    m_runningAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_runningAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyRunning(value.toReal()); });
    return m_card;
}

void EditorScreen::setEditorCard(QWidget* editor)
{
    // The widget already in place must be turned away, since replace() deletes the current one and
    // would delete the new one with it.
    if (!editor || editor == m_editor)
        return;
    // Only the innermost widget changes. The card frame points to the outer wrapper, so its
    // pointer and both effects stay valid.
    replace(m_editor, editor);
    m_editor = editor;
}

QWidget* EditorScreen::editorCard() const
{
    return m_editor;
}

void EditorScreen::setActions(QWidget* actions)
{
    if (!actions || actions == m_actions)
        return;
    // The old row is deleted at once, so no pointer to it may be used after this call.
    replace(m_actions, actions);
    m_actions = actions;
}

void EditorScreen::retranslate()
{
    m_switch->setTitle(lorvane::tr(QStringLiteral("Text view")));
    // The values are the ones setShowOriginal() takes: true for the original, false for the
    // result.
    m_switch->setChoices({{true, lorvane::tr(QStringLiteral("Original")), std::nullopt},
                          {false, lorvane::tr(QStringLiteral("Result")), std::nullopt}});
    // The switch's segments were made anew, at the end of the Tab order: put the top of the screen back in
    // reading order, the language menu, the switch, then the preview's button above the text.
    FocusOrder::chain({m_language, m_switch, m_hidePreview});
    m_previewImage->setAccessibleName(lorvane::tr(QStringLiteral("Captured area")));
    m_previewNote->setText(
        lorvane::tr(QStringLiteral("Recognized locally. Review and correct the text before running a tool.")));
    m_hidePreview->setAccessibleName(lorvane::tr(QStringLiteral("Hide preview")));
    m_hintText->setText(lorvane::tr(QStringLiteral("Add more text — from 50 words the estimate is more reliable.")));
    // The hint is one combined element to assistive technology, so it carries its label's text as
    // its own name.
    m_hint->setAccessibleName(m_hintText->text());
    m_draftNotAssessed->setText(lorvane::tr(QStringLiteral("This draft has not been assessed.")));
    // The title, the generation time and the error are translated in refresh(), so a change of
    // language has to run it too.
    refresh();
}

void EditorScreen::refresh()
{
    using namespace EditorScreenRules;
    // The screen refreshes on each keystroke; reading a preference opens the settings file, so it is read
    // again only after the preferences changed.
    const quint64 revision = Preferences::revision();
    if (m_animationsRead != revision) {
        m_animationsDisabled = Preferences::disableAnimations();
        m_animationsRead = revision;
    }
    const Snapshot snapshot = Snapshot::of(m_state, Motion::systemReduced(), m_animationsDisabled);
    const Layout next = EditorScreenRules::layout(snapshot);
    // The title stands in for the tool. It has to be compared before m_layout is overwritten on
    // the next line.
    const bool toolChanged = m_built && next.title != m_layout.title;
    m_layout = next;

    m_title->setText(lorvane::tr(m_layout.title));
    m_title->setAccessibleName(m_title->text());
    if (toolChanged && !m_layout.reducedMotion && isVisible())
        m_titleAnimation->start();

    m_language->setSelection(m_state.language());
    m_language->setEnabled(m_layout.languageEnabled);

    m_switch->setVisible(m_layout.showSwitch);
    m_switch->setSelection(m_state.showOriginal());
    m_switch->setEnabled(m_layout.switchEnabled);

    m_preview->setVisible(m_layout.showPreview);
    // Without a preview a null image goes in, so the last capture is not left in the widget.
    m_previewImage->setImage(m_state.capturePreview().value_or(QImage()));
    m_hint->setVisible(m_layout.showHint);

    // A pending job's text takes no clicks, whatever covers it.
    m_editorFade->setAttribute(Qt::WA_TransparentForMouseEvents, !m_layout.editorTakesInput);
    // Must come after m_layout is set: runningChanged() and applyRunning() read reducedMotion from
    // it.
    runningChanged(m_layout.zezurezezRunning);

    // The dereferences below lean on the rules: showAssessment must imply a result with an
    // analysis, and the draft summary a best draft with one.
    const auto& result = m_state.result();
    m_progress->setPresent(m_layout.showProgressCard, m_layout.cardOffset, true);
    if (m_layout.showAssessment)
        m_assessmentCard->setAssessment(*result->analysis);
    // The card is filled before it is made present and not emptied when it goes, so it still has
    // its content while the transition takes it away.
    m_assessment->setPresent(m_layout.showAssessment, m_layout.cardOffset, true);
    const bool draftSummary = m_layout.draftAssessment == DraftAssessment::summary;
    if (draftSummary)
        m_draftAssessmentCard->setAssessment(*result->bestDraft()->analysis);
    m_draftAssessment->setPresent(draftSummary, m_layout.cardOffset, true);
    m_draftNotAssessed->setVisible(m_layout.draftAssessment == DraftAssessment::notAssessed);

    m_generationTime->setVisible(m_layout.generationTime.has_value());
    if (m_layout.generationTime)
        m_generationTime->setText(lorvane::tr(QStringLiteral("Generation and checks")) + QStringLiteral(": ") +
                                  *m_layout.generationTime);

    m_error->setVisible(m_layout.showError);
    // The state holds the error as an untranslated key. Without an error the label is emptied as
    // well as hidden.
    m_error->setText(m_state.error() ? lorvane::tr(*m_state.error()) : QString());
}

// Brings the card into or out of its running look. It is called on every refresh, not just when a
// rewrite starts or ends, so each step has to leave things alone when nothing has changed.
void EditorScreen::runningChanged(bool running)
{
    // Under the step list the editor is out of reach: none of its controls is a stop, and the focus it held
    // moves on to what shows until the job is over.
    QWidget* focused = QApplication::focusWidget();
    // On later refreshes of the same run the wrapper is already disabled, so the remembered widget
    // is not overwritten. This has to happen before the next step, because disabling the wrapper
    // takes the focus from the widgets inside it.
    if (running && m_editorBlur->isEnabled())
        m_focusBeforeRun = focused && m_editorBlur->isAncestorOf(focused) ? focused : nullptr;
    m_editorBlur->setEnabled(!running);
    // The focus goes back only if it now stands elsewhere in this window. While another window has
    // it, or nothing does, the remembered widget is kept for a later refresh. exchange() clears it
    // as it is used, so the focus returns once per run.
    if (!running && m_focusBeforeRun && focused && window()->isAncestorOf(focused) &&
        !m_editorBlur->isAncestorOf(focused))
        std::exchange(m_focusBeforeRun, nullptr)->setFocus(Qt::OtherFocusReason);
    const qreal target = running ? 1 : 0;
    const bool moving = m_runningAnimation->state() == QAbstractAnimation::Running;
    // A moving animation is judged by where it is heading, a resting one by where it stands. A
    // refresh at 0.4 on the way to 1, with the job still running, therefore lets the animation go
    // on instead of starting it again.
    if (moving ? m_runningAnimation->endValue().toReal() == target : m_runningProgress == target) {
        // Only the motion settings may have changed.
        if (!moving)
            applyRunning(target);
        return;
    }
    // Stopped before either path: a leftover step would overwrite a direct jump, and a new
    // animation needs new end points.
    m_runningAnimation->stop();
    // With reduced motion, or with nobody to see it, the card goes straight to its final look.
    if (m_layout.reducedMotion || !isVisible()) {
        applyRunning(target);
        return;
    }
    // Starts from the progress reached, not from the far end. A job that ends when the card is at
    // 0.3 goes from 0.3 back to 0, without a jump.
    m_runningAnimation->setStartValue(m_runningProgress);
    m_runningAnimation->setEndValue(target);
    m_runningAnimation->start();
}

// Draws one moment between editing (0) and running (1): the editor fades and blurs while the step
// list comes in over it. Animation steps and direct jumps both come through here, so all effects
// follow from this one number.
void EditorScreen::applyRunning(qreal progress)
{
    using namespace EditorScreenRules;
    m_runningProgress = progress;
    // Runs in a straight line from 1 at progress 0 to kRunningOpacity at progress 1; at 0.5 it is
    // halfway between the two.
    const qreal opacity = 1 - progress * (1 - kRunningOpacity);
    m_fade->setOpacity(opacity);
    m_fade->setEnabled(opacity < 1);
    // The desktop's reduce-motion setting alone takes the blur away.
    const qreal blur = Motion::systemReduced() ? 0 : progress * kRunningBlur;
    m_blur->setBlurRadius(blur);
    // At rest the effects are switched off rather than left at a neutral value, so ordinary typing
    // is painted without a detour through an off-screen image.
    m_blur->setEnabled(blur > 0);

    // The step list stays visible on its way out and is hidden only when the progress is back at
    // 0.
    m_stepList->setVisible(progress > 0);
    const PanelRules::RevealEffect reveal = PanelRules::revealAt(progress, m_layout.reducedMotion);
    m_stepListFade->setOpacity(reveal.opacity);
    m_stepListFade->setEnabled(reveal.opacity < 1);
    m_stepListBlur->setBlurRadius(reveal.blurRadius);
    m_stepListBlur->setEnabled(reveal.blurRadius > 0);
    m_card->setStepListOffset(reveal.offset);
}

// Lets a plain Escape bring the focus from a control back to the text. It gets the keys that the
// focused child has not used itself.
void EditorScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        const QWidget* focused = QApplication::focusWidget();
        // With the focus already in a text, Escape is not used here; the base class ignores it, so
        // it travels on to the parent.
        if (!qobject_cast<const QTextEdit*>(focused)) {
            QWidget* card = m_editor ? m_editor : this;
            const auto texts = card->findChildren<QTextEdit*>();
            for (QTextEdit* text : texts) {
                // Takes the first text that can hold the focus. During a rewrite the editor's
                // wrapper is disabled and so are the texts inside it, so none of them qualifies
                // and Escape passes on. Visibility is judged relative to this screen.
                if (text->isVisibleTo(this) && text->isEnabled() && text->focusPolicy() != Qt::NoFocus) {
                    text->setFocus(Qt::ShortcutFocusReason);
                    event->accept();
                    return;
                }
            }
        }
    }
    QWidget::keyPressEvent(event);
}

void EditorScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The event can arrive before the constructor is done, when the widgets that retranslate()
    // writes to may not exist yet.
    if (event->type() == QEvent::LanguageChange && m_built)
        retranslate();
}

} // namespace lorvane
