#pragma once

#include "views/panel/PanelRules.h"

#include <QList>
#include <QUrl>
#include <QWidget>

namespace lorvane {

class AppState;

/// What the two root views of the working surface share: a rounded surface inside a 12-point transparent
/// margin, the colour scheme, locale and palette from the preferences, Escape, which collapses through the
/// state, and file drops, which go to the state's import. The shell hosts `PanelStrip` in the floating panel
/// and `PanelColumn` in the attached editor window; neither ever shows or hides a window.
class PanelView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMargin = 12;

    /// The rounded surface the view draws and its corner radius: everything around it is transparent margin.
    QWidget* surface() const { return m_surface; }
    qreal surfaceRadius() const { return m_surfaceRadius; }

    /// The desktop's reduce-motion and reduce-transparency settings, which the shell keeps current.
    void setReduceMotion(bool reduce);
    void setReduceTransparency(bool reduce);
    bool reduceMotion() const { return m_reduceMotion; }
    bool reduceTransparency() const { return m_reduceTransparency; }
    /// The scheme the view draws in now.
    ColorScheme scheme() const;

    /// Takes the first dropped local file for import, unless signed out or a job is pending; answers at
    /// once and imports on the next turn of the event loop.
    bool dropFile(const QList<QUrl>& urls);

protected:
    explicit PanelView(AppState& state, QWidget* parent);

    /// Names the surface; called once while the view is built.
    void setSurface(QWidget* surface, qreal radius);
    /// Follows "theme", "disableAnimations" and "uiLanguage" from now on; called once the view is built.
    void followPreferences();
    /// Motion is reduced by the desktop or by the "disableAnimations" preference.
    bool motionReduced() const { return m_reduceMotion || m_disableAnimations; }

    /// What a view does beyond the shared frame when the preferences, the motion setting, the transparency
    /// setting or the scheme changed.
    virtual void preferencesApplied() {}
    virtual void reduceMotionChanged() {}
    virtual void reduceTransparencyChanged() {}
    virtual void restyled() {}

    AppState& m_state;

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void preferencesChanged();
    void applyTheme();
    void restyle();

    QWidget* m_surface = nullptr;
    qreal m_surfaceRadius = 0;
    bool m_reduceMotion = false;
    bool m_reduceTransparency = false;
    bool m_disableAnimations = false;
    bool m_restyling = false;
};

} // namespace lorvane
