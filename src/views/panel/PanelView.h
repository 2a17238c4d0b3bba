#pragma once

#include "views/panel/PanelRules.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class QStackedWidget;
class QVariantAnimation;

namespace lorvane {

class AppState;
class PictureCover;
class SignInView;

/// The root view of the working surface, hosted twice by the shell. As the toolbar strip (`editorOnly`
/// false) it is the floating panel's content: the toolbar, 394 × 43 points on its backdrop, inside a
/// 12-point transparent margin, always light. As the editor column (`editorOnly` true) it is the attached
/// editor window's content: one screen on a rounded card (the sign-in view while signed out, the capture
/// review while a captured image waits, else the editor), which fades in and out with `editorRevealed`.
///
/// The toolbar, the capture review and the editor screen are built elsewhere and put in with `setToolbar`,
/// `setCaptureReview` and `setEditorScreen`; until then their places stay empty. The view never shows or
/// hides a window: Escape collapses through the state, and a dropped file goes to the state's import.
class PanelView : public QWidget
{
    Q_OBJECT

public:
    /// The strip's backdrop and border, the toolbar's place inside the panel and the card's corner.
    static constexpr int kMargin = 12;
    static constexpr int kStripWidth = 394;
    static constexpr int kStripHeight = 43;
    static constexpr qreal kStripRadius = 7.2;
    static constexpr int kDragAreaHeight = 4;
    static constexpr qreal kCardRadius = 20;
    static constexpr int kCardPadding = 20;

    PanelView(AppState& state, bool editorOnly, QWidget* parent = nullptr);

    bool editorOnly() const { return m_editorOnly; }

    /// The rounded surface the view draws (the strip, or the card) and its corner radius: everything around
    /// it is transparent margin.
    QWidget* surface() const { return m_editorOnly ? m_card : m_strip; }
    qreal surfaceRadius() const { return m_editorOnly ? kCardRadius : kStripRadius; }

    /// The toolbar of the strip; it is given the strip's whole area. The view takes ownership.
    void setToolbar(QWidget* toolbar);
    QWidget* toolbar() const { return m_toolbar; }
    /// The areas that drag the panel: laid over the strip's top and bottom 4 points, above the toolbar.
    void setDragAreas(QWidget* top, QWidget* bottom);

    /// The editor screen and the capture review of the column. The view takes ownership.
    void setEditorScreen(QWidget* editor);
    void setCaptureReview(QWidget* review);
    QWidget* editorScreen() const { return m_editor; }
    QWidget* captureReview() const { return m_review; }
    SignInView* signInView() const { return m_signIn; }
    /// The screen the column shows now.
    PanelRules::Screen screen() const;

    /// The desktop's reduce-motion and reduce-transparency settings, which the shell keeps current.
    void setReduceMotion(bool reduce);
    void setReduceTransparency(bool reduce);
    bool reduceMotion() const { return m_reduceMotion; }
    bool reduceTransparency() const { return m_reduceTransparency; }
    /// Reads "theme", "disableAnimations" and "uiLanguage" again and redraws in them.
    void preferencesChanged();
    /// The scheme the view draws in now.
    ColorScheme scheme() const;

    /// Whether the editor card's export popover is open; the export button reads and writes it.
    bool exportPresented() const { return m_exportPresented; }
    void setExportPresented(bool presented);

    /// Takes the first dropped local file for import, unless signed out or a job is pending; answers at
    /// once and imports on the next turn of the event loop.
    bool dropFile(const QList<QUrl>& urls);

    /// The card's reveal effect as it stands now.
    PanelRules::RevealEffect currentReveal() const { return m_reveal; }
    /// Whether the card's reveal is animating.
    bool revealing() const;

Q_SIGNALS:
    void exportPresentedChanged(bool presented);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildStrip();
    void buildColumn();
    void place(QWidget*& slot, QWidget* widget, int index);
    void chooseScreen();
    void focusFirstIn(QWidget* screen);
    void restyle();
    void applyTheme();
    bool motionReduced() const;
    void revealChanged();
    void applyReveal(qreal progress);
    void layOutStrip();

    AppState& m_state;
    const bool m_editorOnly;
    bool m_reduceMotion = false;
    bool m_reduceTransparency = false;
    bool m_disableAnimations = false;
    bool m_exportPresented = false;

    // The strip.
    QWidget* m_strip = nullptr;
    QWidget* m_stripBorder = nullptr;
    QPointer<QWidget> m_toolbar;
    QPointer<QWidget> m_dragTop;
    QPointer<QWidget> m_dragBottom;

    // The column.
    QWidget* m_card = nullptr;
    QStackedWidget* m_screens = nullptr;
    SignInView* m_signIn = nullptr;
    QWidget* m_review = nullptr;
    QWidget* m_editor = nullptr;
    PictureCover* m_cover = nullptr;
    QVariantAnimation* m_revealAnimation = nullptr;
    qreal m_revealProgress = 0;
    PanelRules::RevealEffect m_reveal;
    bool m_restyling = false;
};

} // namespace lorvane
