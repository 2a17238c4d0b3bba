/*
 * Keeps the English key beside the text it draws, so that a language change translates the key
 * afresh; the drawn text is already translated and could not be looked up again.
 */
#include "settings/controls/SettingsLabel.h"

#include "core/Localization.h"

#include <QEvent>

namespace lorvane {

SettingsLabel::SettingsLabel(const QString& key, QFont font, Colour colour, QWidget* parent)
    : BrandLabel(lorvane::tr(key), std::move(font), std::move(colour), parent), m_key(key)
{}

void SettingsLabel::setKey(const QString& key)
{
    m_key = key;
    setText(lorvane::tr(key));
}

void SettingsLabel::changeEvent(QEvent* event)
{
    BrandLabel::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        setText(lorvane::tr(m_key));
}

} // namespace lorvane
