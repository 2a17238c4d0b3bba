#include "views/brand/controls/BrandSegments.h"

#include "views/Accessibility.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/controls/FocusRing.h"
#include "views/brand/artwork/Symbols.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace lorvane {

namespace {

constexpr int kBarPadding = 3;
constexpr int kBarSpacing = 3;
constexpr qreal kBarRadius = 10;
constexpr qreal kSegmentRadius = 7;
constexpr qreal kHorizontalPadding = 13;
constexpr qreal kVerticalPadding = 8;
constexpr qreal kSymbolGap = 6;
constexpr qreal kSegmentSymbolBox = 13;

} // namespace

class SegmentButton : public QAbstractButton
{
public:
    SegmentButton(const BrandSegmentsBar::Segment& segment, QWidget* parent)
        : QAbstractButton(parent), m_symbol(segment.symbol)
    {
        setText(segment.title);
        setAccessibleName(segment.title);
        setObjectName(QStringLiteral("brandSegment"));
        // Checked keeps the choice; assistive technology hears the chosen segment as selected.
        setCheckable(true);
        Accessibility::mark(this, Accessibility::Kind::segment);
        setFont(Brand::font(BrandSegmentsBar::kFontSize, QFont::DemiBold));
        // The bar shares its width out equally, whatever the titles' lengths.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        FocusRing::follow(this);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        qreal width = metrics.horizontalAdvance(text());
        if (m_symbol)
            width += kSegmentSymbolBox + (text().isEmpty() ? 0 : kSymbolGap);
        return {qCeil(width + 2 * kHorizontalPadding),
                qCeil(std::max<qreal>(metrics.height(), kSegmentSymbolBox) + 2 * kVerticalPadding)};
    }
    QSize minimumSizeHint() const override
    {
        return {qCeil(2 * kHorizontalPadding + (m_symbol ? kSegmentSymbolBox : 0)), sizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = Brand::schemeOf(this);
        const bool chosen = isChecked();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // In the dark scheme the card's fill hardly differs from the track (1.2:1): the chosen segment is drawn
        // as the primary button is there, in ink with its title in the card's fill, so it stands out at once.
        const bool inverted = chosen && scheme == ColorScheme::dark;
        if (chosen) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), kSegmentRadius, kSegmentRadius);
            painter.fillPath(shape, inverted ? Brand::ink(scheme) : Brand::cardFill(scheme));
        }
        const QColor foreground =
            inverted ? Brand::cardFill(scheme) : chosen ? Brand::ink(scheme) : Brand::mutedInk(scheme);
        const QRectF content =
            QRectF(rect()).adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding, -kVerticalPadding);

        // A title too long for its segment shrinks down to 80 % of its size, then is cut short.
        QFont face = font();
        const qreal symbolWidth = m_symbol ? kSegmentSymbolBox + (text().isEmpty() ? 0 : kSymbolGap) : 0;
        const qreal room = std::max<qreal>(0, content.width() - symbolWidth);
        const qreal natural = QFontMetricsF(face).horizontalAdvance(text());
        if (natural > room && natural > 0) {
            const qreal scale = std::max(BrandSegmentsBar::kMinimumScale, room / natural);
            face.setPixelSize(std::max(1, qFloor(font().pixelSize() * scale)));
        }
        const QFontMetricsF metrics(face);
        const QString shown = metrics.elidedText(text(), Qt::ElideRight, room);
        const qreal total = symbolWidth + metrics.horizontalAdvance(shown);
        qreal x = content.center().x() - total / 2;
        if (m_symbol) {
            Symbols::draw(painter, *m_symbol,
                          QRectF(x, content.center().y() - kSegmentSymbolBox / 2, kSegmentSymbolBox, kSegmentSymbolBox),
                          foreground);
            x += symbolWidth;
        }
        painter.setFont(face);
        painter.setPen(foreground);
        painter.drawText(QRectF(x, rect().top(), total + 1, rect().height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        FocusRing::paintIfShown(painter, this, kSegmentRadius);
    }

    void nextCheckState() override
    {
        // The bar decides what is chosen; a press never unchecks by itself.
    }

private:
    std::optional<QString> m_symbol;
};

BrandSegmentsBar::BrandSegmentsBar(const QString& title, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kBarPadding, kBarPadding, kBarPadding, kBarPadding);
    layout->setSpacing(kBarSpacing);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    Accessibility::mark(this, Accessibility::Kind::segmentBar);
    setTitle(title);
}

void BrandSegmentsBar::setTitle(const QString& title)
{
    setAccessibleName(title);
}

void BrandSegmentsBar::setSegments(std::vector<Segment> segments, int selected)
{
    const bool same =
        segments.size() == m_segments.size() &&
        std::equal(segments.begin(), segments.end(), m_segments.begin(),
                   [](const auto& a, const auto& b) { return a.title == b.title && a.symbol == b.symbol; });
    m_segments = std::move(segments);
    m_selected = selected;
    if (!same) {
        // Buttons are replaced only when the choices changed, never while one of them reports its press.
        for (SegmentButton* button : std::as_const(m_buttons)) {
            layout()->removeWidget(button);
            button->hide();
            button->deleteLater();
        }
        m_buttons.clear();
        for (size_t i = 0; i < m_segments.size(); ++i) {
            auto* button = new SegmentButton(m_segments[i], this);
            static_cast<QHBoxLayout*>(layout())->addWidget(button, 1);
            connect(button, &QAbstractButton::clicked, this, [this, index = int(i)] {
                Q_EMIT segmentPressed(index);
                Q_EMIT chosen();
            });
            m_buttons << button;
        }
        updateGeometry();
    }
    // A segment repaints itself when it is checked or unchecked; the same selection shown again repaints none.
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(i == m_selected);
}

QSize BrandSegmentsBar::sizeHint() const
{
    // The segments' own sizes side by side; the layout ignores them to share the width out equally.
    int width = 2 * kBarPadding + kBarSpacing * std::max(0, int(m_buttons.size()) - 1);
    int height = 0;
    for (const SegmentButton* button : m_buttons) {
        width += button->sizeHint().width();
        height = std::max(height, button->sizeHint().height());
    }
    return {width, height + 2 * kBarPadding};
}

QSize BrandSegmentsBar::minimumSizeHint() const
{
    int width = 2 * kBarPadding + kBarSpacing * std::max(0, int(m_buttons.size()) - 1);
    for (const SegmentButton* button : m_buttons)
        width += button->minimumSizeHint().width();
    return {width, sizeHint().height()};
}

void BrandSegmentsBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kBarRadius, kBarRadius);
    painter.fillPath(shape, Brand::withOpacity(Brand::lineInk(Brand::schemeOf(this)), 0.065));
}

} // namespace lorvane
