#include "views/editor/ExportButton.h"

#include "views/Accessibility.h"
#include "views/brand/controls/BrandLabel.h"
#include "views/brand/menus/BrandMenu.h"
#include "views/brand/menus/BrandPopup.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/controls/FocusRing.h"

#include "core/Localization.h"
#include "session/state/AppState.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace lorvane {

namespace {

constexpr qreal kHeadingSize = 11;
constexpr qreal kRowFontSize = 13;
constexpr int kRowPadding = 10;
constexpr int kHeadingVerticalPadding = 7;
constexpr qreal kRowRadius = 7;

/// One format of the menu: its title on a row that answers clicks over its whole width. No highlight.
class FormatRow : public QAbstractButton
{
public:
    FormatRow(const QString& title, QWidget* parent) : QAbstractButton(parent)
    {
        setText(title);
        setAccessibleName(title);
        setFont(Brand::font(kRowFontSize, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        FocusRing::follow(this);
    }

    QSize sizeHint() const override
    {
        return {fontMetrics().horizontalAdvance(text()) + 2 * kRowPadding + 12, ExportButton::kRowHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(Brand::lineInk(Brand::schemeOf(this)));
        painter.drawText(rect().adjusted(kRowPadding, 0, -kRowPadding, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
        painter.setRenderHint(QPainter::Antialiasing);
        FocusRing::paintIfShown(painter, this, kRowRadius);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // Return chooses the focused format, as in every other menu; Space still presses it as a button.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
            event->accept();
            click();
            return;
        }
        // The arrow keys are the menu's.
        if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down || event->key() == Qt::Key_Left ||
            event->key() == Qt::Key_Right) {
            event->ignore();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
};

/// The menu's column: Up and Down move the keyboard through the formats, to the first when none has it yet;
/// Return chooses the focused one (its row answers it), or closes the menu when none is focused.
class FormatMenu : public QWidget
{
public:
    explicit FormatMenu(std::function<void()> close) : m_close(std::move(close)) {}

    QList<FormatRow*> rows() const { return findChildren<FormatRow*>(Qt::FindDirectChildrenOnly); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const QList<FormatRow*> formats = rows();
        std::optional<int> focused;
        for (int i = 0; i < formats.size(); ++i)
            if (formats.at(i)->hasFocus())
                focused = i;
        // The menu opens with nothing focused: the first move lands on the first format.
        const bool taken = MenuFocus::answerKey(
            event, focused, int(formats.size()), MenuFocus::Unfocused::beforeFirstRow,
            [&](int row) { formats.at(row)->setFocus(Qt::TabFocusReason); },
            [&](std::optional<int> row) {
                if (row)
                    formats.at(*row)->click();
                else if (m_close)
                    m_close();
            });
        if (!taken)
            QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> m_close;
};

} // namespace

ExportButton::ExportButton(AppState& state, QWidget* parent)
    : SymbolActionButton(QStringLiteral("square.and.arrow.up"), false, parent), m_state(state),
      m_popup(new BrandPopup(this))
{
    setObjectName(QStringLiteral("exportButton"));
    Accessibility::mark(this, Accessibility::Kind::menuButton);
    connect(this, &ExportButton::presentedChanged, this,
            [this](bool presented) { Accessibility::setExpanded(this, presented); });

    auto* menu = new FormatMenu([this] { setPresented(false); });
    menu->setObjectName(QStringLiteral("exportMenu"));
    auto* column = new QVBoxLayout(menu);
    column->setContentsMargins(kMenuPadding, kMenuPadding, kMenuPadding, kMenuPadding);
    column->setSpacing(4);
    auto* heading = new BrandLabel(QString(), Brand::font(kHeadingSize, QFont::DemiBold), &Brand::mutedInk, menu);
    heading->setObjectName(QStringLiteral("exportHeading"));
    heading->setContentsMargins(kRowPadding, kHeadingVerticalPadding, kRowPadding, kHeadingVerticalPadding);
    m_heading = heading;
    column->addWidget(heading);
    for (ExportFormat format : allExportFormats) {
        auto* row = new FormatRow(title(format), menu);
        row->setObjectName(QStringLiteral("exportRow-") +
                           (format == ExportFormat::docx ? QStringLiteral("docx") : QStringLiteral("pdf")));
        connect(row, &QAbstractButton::clicked, this, [this, format] { choose(format); });
        column->addWidget(row);
    }
    menu->setFixedWidth(kMenuWidth + 2 * kMenuPadding);
    m_popup->setContent(menu);
    connect(m_popup, &BrandPopup::closed, this, [this] { Q_EMIT presentedChanged(false); });

    connect(this, &QPushButton::clicked, this, [this] { setPresented(!presented()); });
    retranslate();
}

QString ExportButton::title(ExportFormat format)
{
    return format == ExportFormat::docx ? QStringLiteral("Word (.docx)") : QStringLiteral("PDF");
}

bool ExportButton::presented() const
{
    return m_popup->isVisible();
}

void ExportButton::setPresented(bool presented)
{
    if (presented == this->presented())
        return;
    if (presented) {
        m_popup->open(PopupPlacement::Edge::below);
        // The menu holds the keyboard from the start, so the arrow keys reach it before any Tab.
        m_popup->content()->setFocus(Qt::OtherFocusReason);
        Q_EMIT presentedChanged(true);
    } else {
        // Hiding emits `closed`, which reports the change.
        m_popup->hide();
    }
}

void ExportButton::choose(ExportFormat format)
{
    // The menu is already closing when the save panel opens.
    setPresented(false);
    if (m_state.exportFile)
        m_state.exportFile(format);
}

void ExportButton::changeEvent(QEvent* event)
{
    SymbolActionButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void ExportButton::hideEvent(QHideEvent* event)
{
    // A button that leaves the row (a job starts, the text empties) takes its menu along.
    setPresented(false);
    SymbolActionButton::hideEvent(event);
}

void ExportButton::retranslate()
{
    const QString exportTitle = lorvane::tr(QStringLiteral("Export"));
    setHelp(exportTitle);
    m_heading->setText(exportTitle);
    // The open menu holds the keyboard focus itself; its name says what it is.
    m_popup->setAccessibleName(exportTitle);
}

} // namespace lorvane
