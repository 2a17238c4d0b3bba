/*
 * Turns preferences, key presses and file drops into changes of the shared frame or calls on the
 * state. A preference change pins or releases the scheme, sets the locale and runs the subclass
 * hooks, ending in `restyle`, which rebuilds the palette; a dynamic property change on the view
 * enters at `restyle` directly. Drags are accepted on their URLs alone, while the account and the
 * pending job are weighed at the drop.
 */
#include "views/panel/PanelView.h"

#include "core/Localization.h"
#include "core/Preferences.h"
#include "session/state/AppState.h"
#include "views/ViewBinding.h"
#include "views/brand/palette/Brand.h"
#include "views/brand/palette/ColourPairs.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>

namespace lorvane {

namespace {

// One local file among the URLs is enough, so a mix of web links and one file passes; null data or
// data without URLs does not.
bool hasLocalFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return false;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return true;
    return false;
}

} // namespace

PanelView::PanelView(AppState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAcceptDrops(true);
    // Read here as well, so that `motionReduced` has the preference before `followPreferences` is
    // called.
    m_disableAnimations = Preferences::disableAnimations();
}

void PanelView::setSurface(QWidget* surface, qreal radius)
{
    m_surface = surface;
    m_surfaceRadius = radius;
}

void PanelView::followPreferences()
{
    follow(this, [this] {
        preferencesChanged();
    }).onPreferences({Preferences::kTheme, Preferences::kDisableAnimations, Preferences::kUiLanguage});
}

// The theme and locale go first so that `preferencesApplied` finds both in place; `restyle` comes
// last and so also covers what that hook changed.
void PanelView::preferencesChanged()
{
    m_disableAnimations = Preferences::disableAnimations();
    applyTheme();
    setLocale(QLocale(L10n::language()));
    preferencesApplied();
    restyle();
}

void PanelView::setReduceMotion(bool reduce)
{
    m_reduceMotion = reduce;
    reduceMotionChanged();
}

void PanelView::setReduceTransparency(bool reduce)
{
    m_reduceTransparency = reduce;
    update();
    reduceTransparencyChanged();
}

ColorScheme PanelView::scheme() const
{
    return Brand::schemeOf(this);
}

void PanelView::applyTheme()
{
    if (const auto pinned = PanelRules::preferredScheme(Preferences::theme()))
        Brand::pinScheme(this, *pinned);
    else
        Brand::unpinScheme(this);
}

void PanelView::restyle()
{
    // A dynamic property set on this view from within `restyled` comes back here through `event`;
    // the flag makes that nested call return instead of recursing.
    if (m_restyling)
        return;
    m_restyling = true;
    const ColorScheme current = scheme();
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Brand::ink(current));
    palette.setColor(QPalette::Text, Brand::ink(current));
    palette.setColor(QPalette::Highlight, Brand::ink(current));
    palette.setColor(QPalette::Window, Brand::windowBackground(current));
    setPalette(palette);
    restyled();
    update();
    m_restyling = false;
}

bool PanelView::event(QEvent* event)
{
    // The scheme was pinned or released on this view.
    if (event->type() == QEvent::DynamicPropertyChange)
        restyle();
    return QWidget::event(event);
}

void PanelView::keyPressEvent(QKeyEvent* event)
{
    // Escape is consumed even when there is nothing to collapse, so it does not travel on to a
    // parent; with a modifier held it takes the ordinary route.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_state.expanded())
            m_state.collapse();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool PanelView::dropFile(const QList<QUrl>& urls)
{
    const auto file = PanelRules::droppedFile(m_state.account().has_value(), m_state.pending().has_value(), urls);
    if (!file)
        return false;
    // The drop is answered before the file is read; a file that cannot be read is reported by the import.
    QTimer::singleShot(0, this, [this, url = *file] { m_state.importFile(url); });
    return true;
}

void PanelView::dragEnterEvent(QDragEnterEvent* event)
{
    if (hasLocalFile(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PanelView::dragMoveEvent(QDragMoveEvent* event)
{
    if (hasLocalFile(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PanelView::dropEvent(QDropEvent* event)
{
    if (dropFile(event->mimeData() ? event->mimeData()->urls() : QList<QUrl>()))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace lorvane
