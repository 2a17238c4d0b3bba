// Gallery states of the selected-text shortcut: the command menu that pops up at the pointer.
#include "Gallery.h"

#include "shell/hotkey/HotKeyFlow.h"

#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidget>

namespace lorvane::gallery {

/// The menu as it stands at the pointer, with the first row under it; rendered into the page, since a pop-up
/// window of its own is not part of the state's widget.
LORVANE_GALLERY_STATE("hotkey/command-menu", [](const Context&) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 16, 16, 16);
    const std::unique_ptr<QMenu> menu = HotKeyFlow::commandMenu();
    menu->setActiveAction(menu->actions().constFirst());
    menu->adjustSize();
    auto* picture = new QLabel(box);
    picture->setPixmap(shaped(menu.get()));
    layout->addWidget(picture, 0, Qt::AlignLeft | Qt::AlignTop);
    return box;
});

} // namespace lorvane::gallery
