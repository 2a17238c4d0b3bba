/*
 * Draws the settings sidebar and keeps its rows in step with the panes it is given. A click does
 * not select a row: it hands the pane to `AppState`, and the row is filled only once `show` is
 * called with that pane. `show` rebuilds the rows when the list of panes differs and otherwise
 * just moves the selection. New rows are not part of a focus chain built earlier, so `orderFocus`
 * has to run again after a rebuild.
 */
#include "settings/window/SettingsSidebar.h"

#include "settings/controls/SettingsLabel.h"
#include "settings/window/SettingsRules.h"

#include "core/Localization.h"
#include "session/service/APIClient.h"
#include "session/state/AppState.h"
#include "views/Accessibility.h"
#include "views/brand/artwork/BrandMark.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/FocusOrder.h"
#include "views/brand/controls/FocusRing.h"
#include "views/brand/artwork/Symbols.h"
#include "views/brand/palette/TypeScale.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace lorvane {

namespace {

constexpr int kHeaderPadding = 18;
constexpr int kSidebarHeaderSpacing = 10;
constexpr QSize kMarkFrame(39, 44);
constexpr int kMarkLift = 4;
constexpr int kListSpacing = 5;
constexpr int kListPadding = 12;
constexpr int kFooterPadding = 20;
constexpr int kCardPadding = 12;
constexpr qreal kFooterSymbolSize = 10;
/// Room inside the site link around its text: the ring that shows the link has the keyboard is drawn there,
/// clear of the letters. The footer's padding still runs to the text: the footer gives up the room the link takes.
constexpr QMargins kLinkRingRoom(5, 3, 5, 3);

/// The plain link to the service's web site: its name and an outward arrow, in the secondary colour.
class SiteLink : public QAbstractButton
{
public:
    explicit SiteLink(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("serviceSiteLink"));
        // The site's name is its host, the same in every language.
        setText(APIClient::base().host());
        setAccessibleName(text());
        setFont(Brand::font(TypeScale::kCaption));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        FocusRing::follow(this);
        connect(this, &QAbstractButton::clicked, this, [] { QDesktopServices::openUrl(APIClient::base()); });
    }

    QSize sizeHint() const override
    {
        // Text, a gap of 4 and the arrow's 10, then the ring's room: a host name 100 wide gives
        // 114, and 5 on either side makes 124. `paintEvent` uses the same gap and arrow size, so a
        // change to one must be made in both.
        const QFontMetrics metrics(font());
        return QSize(qCeil(metrics.horizontalAdvance(text()) + 4 + kFooterSymbolSize), metrics.height())
            .grownBy(kLinkRingRoom);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QColor colour = Brand::mutedInk(Brand::schemeOf(this));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(font());
        painter.setPen(colour);
        // Takes off the room that `sizeHint` added, so the text starts 5 in from the edge and the
        // ring does not touch it.
        const QRectF label = QRectF(rect()).marginsRemoved(QMarginsF(kLinkRingRoom));
        const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
        painter.drawText(QRectF(label.left(), label.top(), textWidth, label.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         text());
        Symbols::draw(painter, QStringLiteral("arrow.up.right"),
                      QRectF(label.left() + textWidth + 4, label.center().y() - kFooterSymbolSize / 2,
                             kFooterSymbolSize, kFooterSymbolSize),
                      colour);
        FocusRing::paintIfShown(painter, this, 4);
    }
};

} // namespace

SidebarRow::SidebarRow(SettingsPane pane, QWidget* parent) : QAbstractButton(parent), m_pane(pane)
{
    setObjectName(QStringLiteral("sidebarRow") + toRaw(pane).remove(QLatin1Char(' ')));
    // The checked state holds the selection. The empty `nextCheckState` keeps a click from
    // flipping it, so a row does not look selected before the state has accepted the pane.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::follow(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Accessibility::mark(this, Accessibility::Kind::selectable);
    retranslate();
}

void SidebarRow::setSelected(bool selected)
{
    if (selected == isChecked())
        return;
    setChecked(selected);
    update();
}

QSize SidebarRow::sizeHint() const
{
    // Measures in the heavier weight of a selected row whatever the row's state, so selecting a
    // row does not change its size.
    const QFontMetrics metrics(Brand::font(kTitleSize, QFont::DemiBold));
    // A title 80 wide gives 23 + 11 + 80 = 114, and the padding of 12 on both sides makes 138.
    const qreal content = kSymbolFrame + kSpacing + metrics.horizontalAdvance(text());
    const qreal height = std::max<qreal>(kSymbolSize, metrics.height());
    return {qCeil(content) + 2 * kPaddingX, qCeil(height) + 2 * kPaddingY};
}

QSize SidebarRow::minimumSizeHint() const
{
    // Room for the symbol and its padding only, 23 + 24 = 47. The title may be squeezed because
    // `paintEvent` shrinks and then cuts it.
    return {qCeil(kSymbolFrame) + 2 * kPaddingX, sizeHint().height()};
}

void SidebarRow::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = Brand::schemeOf(this);
    const bool chosen = isChecked();
    const QColor ink = Brand::ink(scheme);
    const QColor colour = chosen ? ink : Brand::mutedInk(scheme);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    if (chosen) {
        QPainterPath fill;
        fill.addRoundedRect(box, kRadius, kRadius);
        painter.fillPath(fill, Brand::withOpacity(ink, kSelectedFillOpacity));
    }
    const qreal centre = box.height() / 2;
    // Centres the symbol, 16 wide, in its frame of 23: the left edge is at 12 + 3.5 = 15.5. The
    // title's start is reckoned from the frame, so it stays put if the symbol's size changes.
    const QRectF symbolBox(kPaddingX + (kSymbolFrame - kSymbolSize) / 2, centre - kSymbolSize / 2, kSymbolSize,
                           kSymbolSize);
    Symbols::draw(painter, SettingsRules::symbol(m_pane), symbolBox, colour);

    // The title shrinks to at most 0.82 of its size before it is cut short.
    QFont font = Brand::font(kTitleSize, chosen ? QFont::DemiBold : QFont::Medium);
    const qreal left = kPaddingX + kSymbolFrame + kSpacing;
    // In the sidebar a row is 208 - 24 = 184 wide and the title starts at 46, which leaves 184 -
    // 46 - 12 = 126.
    const qreal room = box.width() - left - kPaddingX;
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text());
    // With 126 of room, a title 135 wide gets 13 * 126 / 135 = 12.1, rounded down to 12 pixels.
    // One 200 wide would get 8 but is held at the minimum, 13 * 0.82 = 10.66, rounded to 11.
    if (natural > room && natural > 0)
        font.setPixelSize(qMax(qRound(kTitleSize * kMinimumScale), qFloor(kTitleSize * room / natural)));
    painter.setFont(font);
    painter.setPen(colour);
    // Measured again in the reduced font; a title that now fits comes back unchanged, and one
    // still too wide ends in an ellipsis.
    const QString shown = QFontMetrics(font).elidedText(text(), Qt::ElideRight, qFloor(room));
    painter.drawText(QRectF(left, 0, room, box.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    FocusRing::paintIfShown(painter, this, kRadius);
}

void SidebarRow::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void SidebarRow::retranslate()
{
    setText(lorvane::tr(toRaw(m_pane)));
    setAccessibleName(text());
    // A translated title has another width, so the layout must ask for the size hint again.
    updateGeometry();
    update();
}

SettingsSidebar::SettingsSidebar(AppState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("settingsSidebar"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(kHeaderPadding, kHeaderPadding, kHeaderPadding, kHeaderPadding);
    header->setSpacing(kSidebarHeaderSpacing);
    auto* mark = new BrandMark(this);
    mark->setFixedSize(kMarkFrame);
    // Moved up without taking more room: the frame keeps its place, the drawing sits higher in it.
    mark->setContentsMargins(0, 0, 0, 0);
    // The layout places this holder and not the mark. If the mark were in the layout itself, the
    // next layout pass would undo the move below.
    auto* markHolder = new QWidget(this);
    markHolder->setFixedSize(kMarkFrame);
    mark->setParent(markHolder);
    // The mark's top edge lies 4 above the holder's, and since Qt clips a child to its parent,
    // nothing is painted over the header's padding.
    mark->move(0, -kMarkLift);
    header->addWidget(markHolder, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    // The product's name is never translated.
    names->addWidget(new BrandLabel(
        QStringLiteral("Lorvane"), Brand::font(TypeScale::kHeadline, QFont::DemiBold),
        [](ColorScheme scheme) { return Brand::lineInk(scheme); }, this));
    auto* caption = new SettingsLabel(
        QStringLiteral("Settings"), Brand::font(TypeScale::kCaption),
        [](ColorScheme scheme) { return Brand::mutedInk(scheme); }, this);
    caption->setObjectName(QStringLiteral("sidebarCaption"));
    names->addWidget(caption);
    header->addLayout(names, 1);
    column->addLayout(header);

    m_list = new QVBoxLayout;
    m_list->setContentsMargins(kListPadding, 0, kListPadding, 0);
    m_list->setSpacing(kListSpacing);
    column->addLayout(m_list);
    // Takes up the spare height, which keeps the rows at the top and the card and link at the
    // foot.
    column->addStretch(1);
    // Reserved now so that a card set later lands above the link. Empty, it takes no height.
    m_cardSlot = new QVBoxLayout;
    m_cardSlot->setContentsMargins(kCardPadding, 0, kCardPadding, 0);
    column->addLayout(m_cardSlot);

    auto* footer = new QHBoxLayout;
    // Gives 20 - 5 = 15 at the sides and 20 - 3 = 17 above and below; with the link's own room the
    // text is back at 20.
    footer->setContentsMargins(QMargins(kFooterPadding, kFooterPadding, kFooterPadding, kFooterPadding) -
                               kLinkRingRoom);
    m_siteLink = new SiteLink(this);
    footer->addWidget(m_siteLink, 0, Qt::AlignLeft);
    column->addLayout(footer);
}

void SettingsSidebar::setUpdateCard(QWidget* card)
{
    card->setParent(this);
    m_cardSlot->addWidget(card);
    // Remembered for `orderFocus`, which has to run after this for the card to take its place in
    // Tab's order.
    m_card = card;
}

void SettingsSidebar::orderFocus(QWidget* pane)
{
    QList<QWidget*> order;
    for (SidebarRow* row : m_rows)
        order << row;
    order << pane << m_card << m_siteLink;
    FocusOrder::chain(order);
}

// This name hides `QWidget::show()` for code that holds a `SettingsSidebar`; such code can call
// `setVisible(true)`.
void SettingsSidebar::show(const std::vector<SettingsPane>& panes, SettingsPane shown)
{
    // Comparing the sizes first keeps `m_rows[i]` in range. Order counts too: the same panes in
    // another order lead to a rebuild.
    bool same = panes.size() == m_rows.size();
    for (size_t i = 0; same && i < panes.size(); ++i)
        same = m_rows[i]->pane() == panes[i];
    if (!same) {
        // Later: the set changes with the account, which a row's own click may have started.
        for (SidebarRow* row : m_rows) {
            // The old rows leave the layout and the screen at once, so the new ones take their
            // place while the old ones wait for the event loop to delete them.
            m_list->removeWidget(row);
            row->hide();
            row->deleteLater();
        }
        m_rows.clear();
        for (const SettingsPane pane : panes) {
            auto* row = new SidebarRow(pane, this);
            // Captures the pane by value and not the row, so the handler does not depend on the
            // row after the selection has started a rebuild.
            connect(row, &QAbstractButton::clicked, this, [this, pane] { m_state.selectSettingsPane(pane); });
            m_list->addWidget(row);
            m_rows.push_back(row);
        }
    }
    // Runs after a rebuild as well, since new rows start unselected. If `shown` is not among the
    // panes, no row is selected.
    for (SidebarRow* row : m_rows)
        row->setSelected(row->pane() == shown);
}

void SettingsSidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Brand::cardFill(Brand::schemeOf(this)));
}

} // namespace lorvane
