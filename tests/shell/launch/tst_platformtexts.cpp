/*
 * Each row applies German, then its own language, and looks up Qt's Cancel button text through the
 * application's translations, so no dialog is opened.
 */
#include "shell/launch/PlatformTexts.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QTest>

using namespace lorvane;

// Qt's own dialogs follow the interface language, and go back to English with it.
class TestPlatformTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The lookup is application-wide, so each row ends back in English.
    void cleanup() { PlatformTexts::apply(QStringLiteral("en")); }

    void dialogsSpeakTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("German") << "de"
                                << "Abbrechen";
        QTest::newRow("Ukrainian") << "uk"
                                   << "Скасувати";
        QTest::newRow("English") << "en"
                                 << "Cancel";
        QTest::newRow("a language Qt has no texts for") << "xx"
                                                        << "Cancel";
    }
    void dialogsSpeakTheInterfaceLanguage()
    {
        QFETCH(QString, language);
        // German goes in first so that the two rows expecting "Cancel" prove something: with no
        // translation the lookup returns its source text, even if apply did nothing.
        PlatformTexts::apply(QStringLiteral("de"));
        PlatformTexts::apply(language);
        QTEST(QCoreApplication::translate("QPlatformTheme", "Cancel"), "cancel");
    }
};

LORVANE_TEST_GUILESS_MAIN(TestPlatformTexts)
#include "tst_platformtexts.moc"
