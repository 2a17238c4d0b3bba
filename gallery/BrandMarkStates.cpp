// Gallery states of the brand mark, the icon's two colourings and the undo buttons.
#include "Gallery.h"

#include "views/brand/artwork/AppIcon.h"
#include "views/brand/artwork/BrandMark.h"
#include "views/brand/controls/UndoRedoButtons.h"

#include "text/editor/EditorHistory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QTest>
#include <QWidget>

namespace lorvane::gallery {

namespace {

/// An image shown at a fixed size on the gallery's backdrop.
QLabel* markPicture(const QImage& image, int side)
{
    auto* label = new QLabel;
    label->setFixedSize(side, side);
    label->setPixmap(QPixmap::fromImage(image).scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return label;
}

QWidget* row(std::initializer_list<QWidget*> items)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    for (QWidget* item : items)
        layout->addWidget(item);
    return row;
}

/// The undo buttons over an editor history with one step to undo and, when `redoable`, one to redo.
QWidget* undoButtons(bool enabled, bool redoable, bool undoable = true)
{
    auto* holder = new QWidget;
    auto* history = new EditorHistory(holder);
    QTest::keyClicks(history->textView(), QStringLiteral("Draft"));
    if (!undoable) {
        // Everything typed was undone: only redo is left.
        while (history->textView()->canUndo())
            history->textView()->undo();
        history->refresh();
    } else if (redoable) {
        history->textView()->breakUndoCoalescing();
        QTest::keyClicks(history->textView(), QStringLiteral(" two"));
        history->textView()->undo();
        history->refresh();
    }
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(new UndoRedoButtons(history, enabled));
    return holder;
}

} // namespace

LORVANE_GALLERY_STATE("brand/mark", [](const Context&) {
    auto* small = new BrandMark;
    small->setFixedSize(39, 44);
    auto* large = new BrandMark;
    large->setFixedSize(64, 64);
    auto* wide = new BrandMark;
    wide->setFixedSize(160, 96);
    return row({small, large, wide});
});

// Left to right: the artwork as drawn, its light colouring and its dark colouring.
LORVANE_GALLERY_STATE("brand/icon-recolourings", [](const Context&) {
    return row({markPicture(QImage(QString::fromLatin1(AppIcon::kResource)), 128), markPicture(AppIcon::image(), 128),
                markPicture(AppIcon::darkImage(), 128)});
});

LORVANE_GALLERY_STATE("brand/undo-redo-undoable", [](const Context&) { return undoButtons(true, false); });
LORVANE_GALLERY_STATE("brand/undo-redo-both", [](const Context&) { return undoButtons(true, true); });
LORVANE_GALLERY_STATE("brand/undo-redo-redo-only", [](const Context&) { return undoButtons(true, true, false); });
LORVANE_GALLERY_STATE("brand/undo-redo-pending", [](const Context&) { return undoButtons(false, true); });

} // namespace lorvane::gallery
