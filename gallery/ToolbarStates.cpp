// Gallery states of the floating toolbar: the strip on its backdrop in each state of its controls, its
// building blocks, the tools' glyphs and the tray images.
#include "Gallery.h"

#include "core/jobs/PendingJob.h"
#include "session/service/APIClient.h"
#include "session/state/AppState.h"
#include "views/brand/artwork/ToolArtwork.h"
#include "views/brand/artwork/ToolIcon.h"
#include "views/toolbar/MainToolbar.h"
#include "views/toolbar/ToolbarBackdrop.h"
#include "views/toolbar/ToolbarMetrics.h"
#include "views/toolbar/ToolbarTool.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QWidget>

#include <functional>

namespace lorvane::gallery {

namespace {

// Builds each toolbar picture as a fresh tree of widgets under one parentless root, which the
// caller of the registered lambda takes over. Pictures of the whole strip pass through
// toolbarPanel: it makes a state of its own, lets the picture's lambda change it, then builds the
// toolbar from the result. The button, glyph and tray sheets use no AppState and draw the parts
// directly. As main runs a lambda once per language and scheme, no picture inherits a state change
// from another.
Account signedInAccount()
{
    Account account;
    account.id = QStringLiteral("gallery");
    account.email = QStringLiteral("ada@example.com");
    account.plan = QStringLiteral("pro");
    return account;
}

/// The toolbar as the floating panel shows it: on its backdrop, 12 points in from the panel's edges. The
/// widget owns the state it shows.
QWidget* toolbarPanel(const std::function<void(AppState&)>& setUp, bool reduceTransparency = false, int width = 394)
{
    auto* frame = new QWidget;
    auto* client = new APIClient(QUrl(QStringLiteral("http://127.0.0.1:9")), frame);
    auto* state = new AppState(false, false, client, frame);
    state->setAccount(signedInAccount());
    state->setExpanded(false);
    // Runs after the defaults above so that a picture can override them: toolbar/signed-out clears
    // the account again and toolbar/stretched expands the panel. Called first, its account and
    // expansion would be overwritten.
    setUp(*state);
    const QSize toolbarSize = MainToolbar::sizeForWidth(width);
    const int padding = int(ToolbarMetrics::kPanelPadding);
    auto* backdrop = new ToolbarBackdrop(frame);
    // Set for each strip from the argument: the gallery's Appearance reports reduced transparency,
    // yet the strip is asked for its translucent look unless the caller passes true.
    backdrop->setReduceTransparency(reduceTransparency);
    backdrop->setGeometry(QRect(QPoint(padding, padding), toolbarSize));
    auto* toolbar = new MainToolbar(*state, backdrop);
    // The toolbar is a child of the backdrop, so its origin is the backdrop's corner; adding the
    // padding here would count it twice.
    toolbar->setGeometry(QRect(QPoint(0, 0), toolbarSize));
    toolbar->refresh();
    // Padding goes on both sides: with 12 points, a toolbar 394 wide gives a frame 418 wide. The
    // explicit resize also keeps main from calling adjustSize on the frame.
    frame->resize(toolbarSize + QSize(2 * padding, 2 * padding));
    return frame;
}

PendingJob toolbarJobOf(ToolMode mode)
{
    return PendingJob::fromMode(mode, RichDocument::fromText(QStringLiteral("A text")), QStringLiteral("auto"),
                                std::nullopt, QStringLiteral("gallery"), std::nullopt);
}

/// The glyphs stroked at the sizes the windows use, and their fitted frames outlined.
class ArtworkSheet : public QWidget
{
public:
    // Each mode takes 174 for its four boxes, 48 for the gaps and 8 more, 230 in all. Two modes
    // end at 12 + 460 = 472, inside the 480; a third would be cut off, so the width has to grow
    // with allToolModes.
    ArtworkSheet() { resize(480, 150); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = Brand::schemeOf(this) == ColorScheme::dark ? Brand::grey(0.9) : Brand::grey(0.2);
        qreal x = 12;
        for (const ToolMode mode : allToolModes) {
            for (const QSizeF size : {QSizeF(16, 16), QSizeF(18, 18), QSizeF(44, 40), QSizeF(96, 96)}) {
                // Subtracting the height stands the boxes on one line at y = 130: the box 16 high
                // starts at 114, the one 96 high at 34.
                const QRectF box(QPointF(x, 130 - size.height()), size);
                QColor frame = Brand::cobalt();
                frame.setAlphaF(0.35f);
                painter.setPen(QPen(frame, 0.5));
                painter.drawRect(box);
                ToolArtwork::stroke(painter, mode, box, ink);
                x += size.width() + 12;
            }
            x += 8;
        }
    }
};

/// The 18 × 18 tray images, as the tray and the command menu show them, on light and dark bars.
QWidget* trayImages()
{
    auto* sheet = new QWidget;
    auto* grid = new QGridLayout(sheet);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setSpacing(10);
    int column = 0;
    for (const ToolMode mode : allToolModes) {
        for (const bool darkBar : {false, true}) {
            auto* label = new QLabel;
            // A label paints no background of its own by default, so without this the bar colour
            // set in the palette would not show.
            label->setAutoFillBackground(true);
            QPalette palette = label->palette();
            palette.setColor(QPalette::Window, darkBar ? Brand::grey(0.15) : Brand::grey(0.96));
            label->setPalette(palette);
            label->setAlignment(Qt::AlignCenter);
            label->setFixedSize(40, 28);
            // The tint follows the bar, not the scheme: both bars appear in light and dark
            // pictures alike, and each image contrasts with its own bar.
            const QColor tint = darkBar ? Brand::white() : Brand::black();
            label->setPixmap(ToolArtwork::menuBarImage(mode, tint).pixmap(ToolArtwork::kMenuBarImageSize));
            grid->addWidget(label, 0, column++);
        }
    }
    return sheet;
}

/// The buttons at the canvas's own scale (80 units high), large enough to judge their proportions: plain,
/// hovered, selected, disabled and running, then Settings with its title.
QWidget* buttonsAtCanvasScale()
{
    auto* sheet = new QWidget;
    sheet->setAutoFillBackground(true);
    QPalette palette = sheet->palette();
    palette.setColor(QPalette::Window, ToolbarBackdrop::opaqueFill());
    sheet->setPalette(palette);
    auto* grid = new QGridLayout(sheet);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setSpacing(8);
    // Turns a row number into one condition: 0 plain, 1 hovered, 2 selected, 3 disabled, 4
    // running. Kind 3, for example, is unselected, disabled and not processing. The button has no
    // parent until the grid takes it.
    const auto make = [](int kind, std::optional<ToolMode> tool, const QString& symbol, std::optional<QString> title,
                         const QString& help) {
        auto* button = new ToolbarTool(symbol, title, help, tool);
        button->setSelected(kind == 2);
        button->setEnabled(kind != 3);
        button->setProcessing(kind == 4);
        if (kind == 1) {
            // No pointer moves over the picture, so hovering is a made-up enter event. sendEvent
            // delivers it before returning, which is what lets the event live on the stack.
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QCoreApplication::sendEvent(button, &enter);
        }
        return button;
    };
    for (int kind = 0; kind < 5; ++kind) {
        auto* ravizezu =
            make(kind, ToolMode::ravizezu, {}, QStringLiteral("AI Ravizezu"), QStringLiteral("AI Ravizezu"));
        ravizezu->setFixedSize(216, 80);
        grid->addWidget(ravizezu, kind, 0);
        auto* capture = make(kind, std::nullopt, QStringLiteral("viewfinder.rectangular"), std::nullopt,
                             QStringLiteral("Capture an area"));
        capture->setFixedSize(68, 80);
        grid->addWidget(capture, kind, 1);
        auto* settings = make(kind, std::nullopt, QStringLiteral("gearshape"), QStringLiteral("Settings"),
                              QStringLiteral("Settings"));
        settings->setFixedSize(180, 80);
        grid->addWidget(settings, kind, 2);
    }
    return sheet;
}

} // namespace

LORVANE_GALLERY_STATE("toolbar/buttons-at-canvas-scale", [](const Context&) { return buttonsAtCanvasScale(); });
LORVANE_GALLERY_STATE("toolbar/idle", [](const Context&) { return toolbarPanel([](AppState&) {}); });
LORVANE_GALLERY_STATE("toolbar/ravizezu-selected", [](const Context&) {
    return toolbarPanel([](AppState& s) {
        s.setExpanded(true);
        s.setMode(ToolMode::ravizezu);
    });
});
LORVANE_GALLERY_STATE("toolbar/zezurezez-selected", [](const Context&) {
    return toolbarPanel([](AppState& s) {
        s.setExpanded(true);
        s.setMode(ToolMode::zezurezez);
    });
});
LORVANE_GALLERY_STATE("toolbar/zezurezez-running", [](const Context&) {
    return toolbarPanel([](AppState& s) {
        s.setMode(ToolMode::zezurezez);
        s.setPending(toolbarJobOf(ToolMode::zezurezez));
        // Busy is what tells this from toolbar/zezurezez-pending-stopped, which sets the same mode
        // and job; this one also leaves the panel collapsed.
        s.setBusy(true);
    });
});
LORVANE_GALLERY_STATE("toolbar/ravizezu-pending-stopped", [](const Context&) {
    return toolbarPanel([](AppState& s) {
        s.setExpanded(true);
        s.setPending(toolbarJobOf(ToolMode::ravizezu));
    });
});
// A rewrite that stopped waiting: its job is still pending, nothing runs.
LORVANE_GALLERY_STATE("toolbar/zezurezez-pending-stopped", [](const Context&) {
    return toolbarPanel([](AppState& s) {
        s.setExpanded(true);
        s.setMode(ToolMode::zezurezez);
        s.setPending(toolbarJobOf(ToolMode::zezurezez));
    });
});
LORVANE_GALLERY_STATE("toolbar/signed-out",
                      [](const Context&) { return toolbarPanel([](AppState& s) { s.setAccount(std::nullopt); }); });
LORVANE_GALLERY_STATE("toolbar/capturing",
                      [](const Context&) { return toolbarPanel([](AppState& s) { s.setCapturing(true); }); });
LORVANE_GALLERY_STATE("toolbar/history-and-settings-shown", [](const Context&) {
    return toolbarPanel([](AppState& s) {
        s.setHistoryPresented(true);
        s.setSettingsPresented(true);
    });
});
LORVANE_GALLERY_STATE("toolbar/update-badge",
                      [](const Context&) { return toolbarPanel([](AppState& s) { s.setUpdate(ReleaseInfo{}); }); });
LORVANE_GALLERY_STATE("toolbar/opaque-backdrop", [](const Context&) {
    return toolbarPanel([](AppState& s) { s.setUpdate(ReleaseInfo{}); }, true);
});
LORVANE_GALLERY_STATE("toolbar/stretched", [](const Context&) {
    // False keeps the backdrop translucent and has to be spelled out to reach the width, 560
    // instead of 394.
    return toolbarPanel([](AppState& s) { s.setExpanded(true); }, false, 560);
});
LORVANE_GALLERY_STATE("toolbar/tool-artwork", [](const Context&) { return new ArtworkSheet; });
LORVANE_GALLERY_STATE("toolbar/tray-images", [](const Context&) { return trayImages(); });

} // namespace lorvane::gallery
