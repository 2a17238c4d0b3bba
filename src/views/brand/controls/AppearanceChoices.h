#pragma once

#include "views/brand/palette/Brand.h"

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

namespace lorvane {

class AppearanceCard;

/// The picker of the application's appearance: three cards, "system", "light" and "dark", each with a
/// miniature window in that appearance, its name and a selection mark. A click writes the card's value;
/// applying the theme is left to whoever reads the value. The names follow language change events.
class AppearanceChoices : public QWidget
{
    Q_OBJECT

public:
    /// The values in the order of the cards.
    static const QStringList& values();
    /// The interface-text key of a value's name: the value with its first letter capitalised.
    static QString nameKey(const QString& value);

    explicit AppearanceChoices(const QString& selection, QWidget* parent = nullptr);

    /// The chosen value; any text other than the three values selects no card.
    QString selection() const { return m_selection; }
    /// Shows another selection; emits nothing.
    void setSelection(const QString& selection);

Q_SIGNALS:
    /// A card was clicked; its value is the selection now (also when it already was).
    void chosen();

protected:
    void changeEvent(QEvent* event) override;

private:
    QString m_selection;
    QList<AppearanceCard*> m_cards;
};

/// One card of `AppearanceChoices`.
class AppearanceCard : public QAbstractButton
{
public:
    static constexpr qreal kMiniatureHeight = 64;

    AppearanceCard(const QString& value, QWidget* parent);

    const QString& value() const { return m_value; }
    void retranslate();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    /// Draws the miniature window of an appearance value into `box`; it depends on the value alone, never
    /// on the scheme the picker draws in.
    static void paintMiniature(QPainter& painter, const QRectF& box, const QString& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    QString m_value;
};

} // namespace lorvane
