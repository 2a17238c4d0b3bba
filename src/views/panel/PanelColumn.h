#pragma once

#include "views/panel/PanelView.h"

#include <functional>
#include <optional>

class QStackedWidget;
class QVariantAnimation;

namespace lorvane {

class PictureCover;
class SignInView;

/// The attached editor window's content: one screen on a rounded card inside the 12-point transparent margin
/// (the sign-in view while signed out, the capture review while a captured image waits, else the editor),
/// which fades in and out with `editorRevealed`. The capture review and the editor screen are built elsewhere
/// and put in with `setCaptureReview` and `setEditorScreen`; until then their places stay empty. A screen is
/// made when the column first shows it or is asked for it: a user who is signed out never needs the
/// editor, and one who is signed in never needs the sign-in view.
class PanelColumn : public PanelView
{
    Q_OBJECT

public:
    /// The card's corner and the padding of its screens.
    static constexpr qreal kCardRadius = 20;
    static constexpr int kCardPadding = 20;

    explicit PanelColumn(AppState& state, QWidget* parent = nullptr);

    /// The editor screen and the capture review of the column. The view takes ownership.
    void setEditorScreen(QWidget* editor);
    void setCaptureReview(QWidget* review);
    /// The same, made by `make` when first needed.
    void setEditorScreen(std::function<QWidget*()> make);
    void setCaptureReview(std::function<QWidget*()> make);
    /// The screens, made now if they were not yet.
    QWidget* editorScreen();
    QWidget* captureReview();
    SignInView* signInView();
    /// The screen the column shows now.
    PanelRules::Screen screen() const;

    /// Whether the editor card's export popover is open; the export button reads and writes it.
    bool exportPresented() const { return m_exportPresented; }
    void setExportPresented(bool presented);

    /// The card's reveal effect as it stands now.
    PanelRules::RevealEffect currentReveal() const { return m_reveal; }
    /// Whether the card's reveal is animating.
    bool revealing() const;
    /// Stops the card part way through its reveal, `progress` from hidden (0) to shown (1), as that frame of
    /// the animation draws it, for pictures of the reveal; the next change of `editorRevealed` goes on from there.
    void holdRevealAt(qreal progress);

Q_SIGNALS:
    void exportPresentedChanged(bool presented);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void preferencesApplied() override;
    void reduceMotionChanged() override;
    void reduceTransparencyChanged() override;
    void restyled() override;

private:
    void place(QWidget*& slot, QWidget* widget, int index);
    /// The screen in `slot`, made first if `make` is still waiting to.
    QWidget* made(QWidget*& slot, std::function<QWidget*()>& make, int index);
    void chooseScreen();
    void focusFirstIn(QWidget* screen);
    void revealChanged();
    void applyReveal(qreal progress);

    bool m_exportPresented = false;
    QWidget* m_card = nullptr;
    QStackedWidget* m_screens = nullptr;
    SignInView* m_signIn = nullptr;
    QWidget* m_signInPlace = nullptr;
    QWidget* m_review = nullptr;
    QWidget* m_editor = nullptr;
    std::function<QWidget*()> m_makeReview;
    std::function<QWidget*()> m_makeEditor;
    PictureCover* m_cover = nullptr;
    QVariantAnimation* m_revealAnimation = nullptr;
    qreal m_revealProgress = 0;
    std::optional<qreal> m_revealTarget;
    PanelRules::RevealEffect m_reveal;
};

} // namespace lorvane
