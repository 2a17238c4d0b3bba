/*
 * Swaps the application's qtbase translator when the language changes: the earlier one is removed
 * and deleted first, so English or a failed load leaves none from here installed.
 */
#include "shell/launch/PlatformTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace lorvane::PlatformTexts {

void apply(const QString& language)
{
    // Owned by the application, so it goes with it.
    static QPointer<QTranslator> installed;
    // Null once the application has deleted its child, so the translator is never deleted twice.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    if (language == QStringLiteral("en"))
        return;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
}

} // namespace lorvane::PlatformTexts
