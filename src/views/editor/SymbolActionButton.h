#pragma once

#include "views/brand/controls/BrandActionStyle.h"

namespace lorvane {

/// A house-style push button whose label is only a line symbol, drawn in the button's own foreground so
/// it follows the scheme and the enabled state. Its help text is also its accessible name.
class SymbolActionButton : public BrandActionButton
{
    Q_OBJECT

public:
    static constexpr int kGlyph = 16;

    SymbolActionButton(const QString& symbol, bool primary, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setHelp(const QString& help);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
};

} // namespace lorvane
