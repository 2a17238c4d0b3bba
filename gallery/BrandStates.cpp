// Gallery states of the brand palette's buttons.
#include "Gallery.h"

#include "views/brand/controls/BrandActionStyle.h"
#include "views/brand/artwork/Symbols.h"

#include "core/Localization.h"

#include <QHBoxLayout>
#include <QWidget>

namespace lorvane::gallery {

namespace {

// Builds one row of four buttons in the look picked by `primary`, three with the same label shown
// at rest, held down and disabled and a fourth with only an icon, and registers that row once for
// each look.
QWidget* buttonRow(bool primary)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    auto* normal = new BrandActionButton(tr(QStringLiteral("Sign in with browser")), primary);
    auto* pressed = new BrandActionButton(tr(QStringLiteral("Sign in with browser")), primary);
    // Sets the held-down look without a mouse press; Qt emits no click for it.
    pressed->setDown(true);
    auto* disabled = new BrandActionButton(tr(QStringLiteral("Sign in with browser")), primary);
    disabled->setEnabled(false);
    auto* imageOnly = new BrandActionButton(QString(), primary);
    // The icon is drawn in a colour fixed here, so it is taken from the button style for the same
    // `primary` and the application's current scheme.
    const auto colours = BrandActionStyle::colours(primary, Brand::applicationScheme(), false);
    imageOnly->setIcon(Symbols::icon(QStringLiteral("doc.on.doc"), colours.foreground, 14));
    imageOnly->setIconSize(QSize(14, 14));
    for (QWidget* button : {static_cast<QWidget*>(normal), static_cast<QWidget*>(pressed),
                            static_cast<QWidget*>(disabled), static_cast<QWidget*>(imageOnly)})
        layout->addWidget(button);
    return row;
}

} // namespace

LORVANE_GALLERY_STATE("brand/buttons-primary", [](const Context&) { return buttonRow(true); });
LORVANE_GALLERY_STATE("brand/buttons-secondary", [](const Context&) { return buttonRow(false); });

} // namespace lorvane::gallery
