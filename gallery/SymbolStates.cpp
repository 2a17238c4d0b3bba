// Gallery states of the line symbols: the format bar's and the settings sidebar's, large enough to judge their
// drawing and at the size they are shown.
#include "Gallery.h"

#include "views/brand/palette/ColourPairs.h"
#include "views/brand/artwork/Symbols.h"

#include <QPainter>
#include <QWidget>

namespace lorvane::gallery {

namespace {

/// One row per size, the symbols side by side on the page's white.
class SymbolSheet : public QWidget
{
public:
    explicit SymbolSheet(QStringList names) : m_names(std::move(names))
    {
        setFixedSize(kPadding * 2 + int(m_names.size()) * (kLarge + kPadding), kPadding * 3 + kLarge + kSmall);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Brand::white());
        const QColor ink = Brand::ink(ColorScheme::light);
        for (int i = 0; i < m_names.size(); ++i) {
            const int x = kPadding + i * (kLarge + kPadding);
            Symbols::draw(painter, m_names[i], QRectF(x, kPadding, kLarge, kLarge), ink);
            Symbols::draw(painter, m_names[i], QRectF(x + (kLarge - kSmall) / 2, 2 * kPadding + kLarge, kSmall, kSmall),
                          ink);
        }
    }

private:
    static constexpr int kLarge = 72;
    static constexpr int kSmall = 16;
    static constexpr int kPadding = 16;
    QStringList m_names;
};

} // namespace

LORVANE_GALLERY_STATE("symbols/format-bar", [](const Context&) {
    return new SymbolSheet({QStringLiteral("arrow.uturn.backward"), QStringLiteral("arrow.uturn.forward"),
                            QStringLiteral("bold"), QStringLiteral("italic"), QStringLiteral("underline"),
                            QStringLiteral("doc.badge.plus"), QStringLiteral("eraser")});
});

LORVANE_GALLERY_STATE("symbols/settings", [](const Context&) {
    return new SymbolSheet({QStringLiteral("slider.horizontal.3"), QStringLiteral("person.crop.circle"),
                            QStringLiteral("signature"), QStringLiteral("envelope"), QStringLiteral("hand.raised"),
                            QStringLiteral("info.circle"), QStringLiteral("keyboard"), QStringLiteral("text.cursor")});
});

} // namespace lorvane::gallery
