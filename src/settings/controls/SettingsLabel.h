#pragma once

#include "views/brand/controls/BrandLabel.h"

namespace lorvane {

/// A label of the settings window whose text is an English key: translated here and again on every
/// language change, in a brand colour picked by the scheme at every paint.
class SettingsLabel : public BrandLabel
{
    Q_OBJECT

public:
    SettingsLabel(const QString& key, QFont font, Colour colour, QWidget* parent = nullptr);

    QString key() const { return m_key; }
    void setKey(const QString& key);

protected:
    void changeEvent(QEvent* event) override;

private:
    QString m_key;
};

} // namespace lorvane
