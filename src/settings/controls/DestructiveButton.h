#pragma once

#include "views/brand/controls/BrandActionStyle.h"

namespace lorvane {

/// A quiet button of the house style whose label is drawn in the scheme's red: an action that removes or
/// ends something ("Sign out", "Clear saved drafts and history"). The label is an English key, translated
/// here and again on every language change.
class DestructiveButton : public BrandActionButton
{
    Q_OBJECT

public:
    explicit DestructiveButton(const QString& titleKey, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_titleKey;
};

} // namespace lorvane
