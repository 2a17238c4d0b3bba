#pragma once

#include "views/editor/EditorScreenRules.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QGraphicsBlurEffect;
class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;

namespace lorvane {

class AppState;
class BrandLabel;
class CardTransition;
class EditorCardFrame;
class FittedImage;
class HumanizationProgress;
class LanguageMenu;
class PageFade;
class PanelDragArea;
class SignalSummary;
template <typename ID> class BrandSegments;

/// The working screen of the editor column while someone is signed in and no capture waits for review. From
/// top to bottom: the tool's title beside the drag area and the document-language menu, the Original/Result
/// switch of a finished rewrite, the preview of the last captured area, the hint for short texts, the editor
/// card (covered by the step list while a rewrite runs), the progress card of a check, the assessments, the
/// generation time, the error and the action row. Nothing is its own: every element follows the state.
///
/// The document editor and the action row are built elsewhere and put in with `setEditorCard` and
/// `setActions`; until then their places hold nothing.
class EditorScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSpacing = 12;
    static constexpr qreal kTitleSize = 18;
    static constexpr int kDragAreaMinimumWidth = 24;
    static constexpr int kHeaderHeight = 28;
    static constexpr int kPreviewWidth = 95;
    static constexpr int kPreviewHeight = 54;
    static constexpr int kCardRadius = 12;
    static constexpr int kStepListPadding = 24;

    explicit EditorScreen(AppState& state, QWidget* parent = nullptr);

    /// The document editor, shown in the editor card. The screen takes ownership.
    void setEditorCard(QWidget* editor);
    QWidget* editorCard() const;
    /// The action row, the screen's last element. The screen takes ownership.
    void setActions(QWidget* actions);
    QWidget* actions() const { return m_actions; }

    /// The surface of the header that moves the window.
    PanelDragArea* dragArea() const { return m_dragArea; }

    /// The layout as it stands now.
    const EditorScreenRules::Layout& currentLayout() const { return m_layout; }
    /// How far the step list has come over the editor: 0 absent, 1 in place.
    qreal stepListProgress() const { return m_runningProgress; }

protected:
    void changeEvent(QEvent* event) override;
    /// Escape on a control around the text takes the keyboard back into the text; in the text it goes on.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    QWidget* buildHeader();
    QWidget* buildPreview();
    QWidget* buildHint();
    QWidget* buildCard();
    /// Reads the state and shows what the rules give.
    void refresh();
    void retranslate();
    void runningChanged(bool running);
    void applyRunning(qreal progress);

    AppState& m_state;
    EditorScreenRules::Layout m_layout;
    bool m_built = false;
    /// The "disableAnimations" preference as last read, and the preferences' revision it was read at.
    bool m_animationsDisabled = false;
    std::optional<quint64> m_animationsRead;

    QBoxLayout* m_column = nullptr;
    BrandLabel* m_title = nullptr;
    QGraphicsOpacityEffect* m_titleFade = nullptr;
    QVariantAnimation* m_titleAnimation = nullptr;
    PanelDragArea* m_dragArea = nullptr;
    LanguageMenu* m_language = nullptr;
    BrandSegments<bool>* m_switch = nullptr;
    QWidget* m_preview = nullptr;
    FittedImage* m_previewImage = nullptr;
    BrandLabel* m_previewNote = nullptr;
    QWidget* m_hidePreview = nullptr;
    QWidget* m_hint = nullptr;
    BrandLabel* m_hintText = nullptr;

    EditorCardFrame* m_card = nullptr;
    QWidget* m_editorFade = nullptr;
    QWidget* m_editorBlur = nullptr;
    /// The control of the editor that had the keyboard when a job covered it; it gets it back afterwards.
    QPointer<QWidget> m_focusBeforeRun;
    QWidget* m_editor = nullptr;
    PageFade* m_fade = nullptr;
    QGraphicsBlurEffect* m_blur = nullptr;
    QWidget* m_stepList = nullptr;
    QGraphicsOpacityEffect* m_stepListFade = nullptr;
    QGraphicsBlurEffect* m_stepListBlur = nullptr;
    QVariantAnimation* m_runningAnimation = nullptr;
    qreal m_runningProgress = 0;

    CardTransition* m_progress = nullptr;
    CardTransition* m_assessment = nullptr;
    SignalSummary* m_assessmentCard = nullptr;
    CardTransition* m_draftAssessment = nullptr;
    SignalSummary* m_draftAssessmentCard = nullptr;
    BrandLabel* m_draftNotAssessed = nullptr;
    BrandLabel* m_generationTime = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_actions = nullptr;
};

} // namespace lorvane
