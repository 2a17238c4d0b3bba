#pragma once

#include "views/brand/menus/BrandMenu.h"

#include <QAbstractButton>
#include <QTest>

namespace lorvane::test {

/// Chooses the row of a brand menu by its title, as a click in its open list does.
inline void choose(BrandMenuButton* menu, const QString& title)
{
    QVERIFY(menu);
    menu->openList();
    QVERIFY(menu->popup());
    for (QAbstractButton* row : menu->popup()->findChildren<QAbstractButton*>(QStringLiteral("brandMenuRow"))) {
        if (row->accessibleName() == title) {
            QTest::mouseClick(row, Qt::LeftButton);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no row ") + title));
}

} // namespace lorvane::test
