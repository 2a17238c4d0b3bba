// Gallery state of keyboard focus: each kind of control plain and as it looks when reached by Tab, in rows.
#include "Gallery.h"

#include "views/options/ZezurezezOptions.h"
#include "views/brand/controls/BrandActionStyle.h"
#include "views/brand/menus/BrandPopup.h"
#include "views/brand/controls/BrandSegments.h"
#include "views/editor/ExportButton.h"
#include "views/editor/SymbolActionButton.h"
#include "views/toolbar/ToolbarTool.h"

#include "core/Localization.h"
#include "session/state/AppState.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QTest>
#include <QVBoxLayout>

namespace lorvane::gallery {

namespace {

/// The widget alone on a transparent ground, as it stands in whatever window it is put in.
QPixmap focusPicture(QWidget* widget)
{
    QPixmap pixmap(widget->size());
    pixmap.fill(Qt::transparent);
    widget->render(&pixmap, {}, {}, QWidget::DrawChildren);
    return pixmap;
}

/// Shows `control` alone in a window of its own and pictures it, with the keyboard focus on `target` (a part
/// of it, or the control itself) when `focus`. Focus needs a shown, active window; the picture outlives both.
QPixmap shot(QWidget* control, QWidget* target, ColorScheme scheme, bool focus)
{
    QWidget window;
    Brand::pinScheme(&window, scheme);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(8, 8, 8, 8);
    control->setParent(&window);
    layout->addWidget(control, 0, Qt::AlignLeft);
    window.show();
    window.activateWindow();
    (void)QTest::qWaitForWindowActive(&window);
    // The window hands its only control the focus as it opens, with its ring; take it back so the plain
    // picture has none, and the focused one has it as it arrives by Tab.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    if (focus)
        target->setFocus(Qt::TabFocusReason);
    return focusPicture(control);
}

/// The Export menu's rows, open, with the focus on the first row when `focus`.
QPixmap exportMenu(AppState& state, ColorScheme scheme, bool focus)
{
    QWidget window;
    Brand::pinScheme(&window, scheme);
    auto* layout = new QVBoxLayout(&window);
    auto* button = new ExportButton(state, &window);
    layout->addWidget(button, 0, Qt::AlignLeft);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    button->setPresented(true);
    (void)QTest::qWaitForWindowExposed(button->popup());
    if (focus)
        button->popup()->findChild<QWidget*>(QStringLiteral("exportRow-docx"))->setFocus(Qt::TabFocusReason);
    QPixmap shown = focusPicture(button->popup());
    button->setPresented(false);
    return shown;
}

using Make = std::function<std::pair<QWidget*, QWidget*>()>;

} // namespace

LORVANE_GALLERY_STATE("focus/keyboard", [](const Context& context) {
    auto* state = new AppState(false, false, &client());
    const std::vector<Make> controls{
        [] {
            auto* button = new BrandActionButton(lorvane::tr(QStringLiteral("Analyze")), true);
            return std::pair<QWidget*, QWidget*>{button, button};
        },
        [] {
            auto* button = new BrandActionButton(lorvane::tr(QStringLiteral("Humanize again")), false);
            return std::pair<QWidget*, QWidget*>{button, button};
        },
        [] {
            auto* button = new SymbolActionButton(QStringLiteral("doc.on.doc"), false);
            return std::pair<QWidget*, QWidget*>{button, button};
        },
        [state] {
            auto* options = new ZezurezezOptions(*state);
            return std::pair<QWidget*, QWidget*>{
                options, options->findChild<QWidget*>(QStringLiteral("zezurezezOptionsButton"))};
        },
        [] {
            auto* bar = new BrandSegments<QString>(
                QString(), QStringLiteral("original"),
                {{QStringLiteral("original"), lorvane::tr(QStringLiteral("Original")), std::nullopt},
                 {QStringLiteral("result"), lorvane::tr(QStringLiteral("Result")), std::nullopt}});
            bar->setFixedWidth(240);
            return std::pair<QWidget*, QWidget*>{bar, bar->findChildren<QAbstractButton*>().constLast()};
        },
        [] {
            // A tool of the floating toolbar at the panel's scale, as the keyboard reaches it there.
            auto* tool = new ToolbarTool(QStringLiteral("gearshape"), QStringLiteral("Settings"),
                                         QStringLiteral("Settings"), std::nullopt);
            tool->setCanvasScale(0.45, 0.45);
            tool->setFixedSize(qRound(188 * 0.45), qRound(ToolbarTool::kHeight * 0.45));
            return std::pair<QWidget*, QWidget*>{tool, tool};
        },
    };
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setSpacing(12);
    int row = 0;
    for (const Make& make : controls) {
        for (const bool focus : {false, true}) {
            const auto [control, target] = make();
            auto* picture = new QLabel(box);
            picture->setPixmap(shot(control, target, context.scheme, focus));
            grid->addWidget(picture, row, focus ? 1 : 0, Qt::AlignLeft | Qt::AlignVCenter);
        }
        ++row;
    }
    for (const bool focus : {false, true}) {
        auto* picture = new QLabel(box);
        picture->setPixmap(exportMenu(*state, context.scheme, focus));
        grid->addWidget(picture, row, focus ? 1 : 0, Qt::AlignLeft | Qt::AlignTop);
    }
    state->setParent(box);
    return box;
});

} // namespace lorvane::gallery
