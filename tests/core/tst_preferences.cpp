/*
 * Checks that preferences are stored in an INI file and read back, that bad or missing values fall
 * back as they should, and that changes are announced. Preferences works on one file at a time for
 * the whole process, so init points it at a fresh path before each case and each data row. Cases
 * then either store values through the setters or lay down raw INI text with writeFile before
 * their first read, which also covers texts the setters would not write. One case leaves that file
 * for a folder of its own, to check the access rights of both.
 */
#include "core/Preferences.h"
#include "support/TestMain.h"

#include "core/Notifier.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace lorvane;

// Every case works on a settings file of its own, written as the application would find it on disk.
class PreferencesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The path for the running test function, set by init. The rows of one function share it.
    QString m_file;

    void writeFile(const QByteArray& content)
    {
        // Whatever the file held before is replaced. The file closes when the helper returns,
        // which flushes the text to disk before a case reads through Preferences.
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

private Q_SLOTS:
    void init()
    {
        // The temporary folder is created with the test object and may have failed then, in which
        // case no path below it is of use.
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("preferences-%1.ini").arg(QTest::currentTestFunction()));
        // An earlier row of the same function may have left its file behind. It is removed before
        // Preferences turns to the path, so each row starts with nothing stored.
        QFile::remove(m_file);
        Preferences::useFile(m_file);
    }

    // Runs once after the last case, so Preferences no longer points into the temporary folder,
    // which is deleted with the test object.
    void cleanupTestCase() { Preferences::useFile(QString()); }

    // Whatever the umask, and whether the folder was there before or open to all, the file and its folder are
    // the user's alone.
    void fileAndFolderAreTheUsersAlone_data()
    {
        QTest::addColumn<bool>("folderExists");
        QTest::newRow("new folder") << false;
        QTest::newRow("folder open to all") << true;
    }

    void fileAndFolderAreTheUsersAlone()
    {
        QFETCH(bool, folderExists);
        // The row's name is part of the path, so the two rows do not share a folder. For the new
        // folder its parent is missing as well.
        const QString folder = m_dir.filePath(QStringLiteral("config-%1/Lorvane").arg(QTest::currentDataTag()));
        if (folderExists) {
            QVERIFY(QDir().mkpath(folder));
            // The mode given when a folder is made is cut down by the umask, so it is opened to
            // all by a separate chmod.
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        }
        const QString file = folder + QStringLiteral("/Lorvane.ini");
        Preferences::useFile(file);
        // With a umask of 0 nothing is taken from the modes asked for, so tight modes can come
        // only from Preferences. The umask belongs to the whole process and is put back right
        // after the writes, with no check in between that could return early.
        const mode_t previous = ::umask(0);
        // The value is written, removed and written again, so the modes are checked on a file that
        // was changed several times and not just created.
        Preferences::setUiLanguage(QStringLiteral("de"));
        Preferences::remove(Preferences::kUiLanguage);
        Preferences::setUiLanguage(QStringLiteral("uk"));
        ::umask(previous);
        // The mask keeps the permission bits and drops the file type, which stat reports in the
        // same field. A failed stat gives -1, which equals no mode.
        const auto modeOf = [](const QString& path) {
            struct stat status = {};
            return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
        };
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(file), 0600);
        // The narrow rights must not have cost the value: the last write is still readable.
        QCOMPARE(Preferences::uiLanguage(), std::optional(QStringLiteral("uk")));
    }

    void defaultsWhenNothingIsStored()
    {
        // The file does not exist at this point. Settings without a natural default come back as
        // nullopt, the others as a ready value.
        QCOMPARE(Preferences::uiLanguage(), std::nullopt);
        QCOMPARE(Preferences::theme(), QStringLiteral("system"));
        QCOMPARE(Preferences::disableAnimations(), false);
        QCOMPARE(Preferences::hotkey(), QStringLiteral("t"));
        QCOMPARE(Preferences::selectionAction(), QStringLiteral("menu"));
        QCOMPARE(Preferences::permissionsOnboardingCompleted(), false);
        QCOMPARE(Preferences::panelTrailingAnchor(), std::nullopt);
        QCOMPARE(Preferences::settingsPreferredSize(), std::nullopt);
        QCOMPARE(Preferences::historyPreferredSize(), std::nullopt);
    }

    // Windows redraw on the notifier's signal, so every write and removal must announce its key, once.
    void everyWriteIsAnnounced()
    {
        // A spy records only what is emitted after it was made, so it has to stand before the
        // first write.
        QSignalSpy changes(&Notifier::instance(), &Notifier::preferenceChanged);
        Preferences::setUiLanguage(QStringLiteral("de"));
        Preferences::setTheme(QStringLiteral("dark"));
        Preferences::setDisableAnimations(true);
        Preferences::setHotkey(QStringLiteral("space"));
        Preferences::setSettingsPreferredSize(QSizeF(900, 700));
        Preferences::remove(Preferences::kTheme);
        QStringList keys;
        for (const QList<QVariant>& change : changes)
            keys << change.at(0).toString();
        // The lists must agree in order and length: six operations give six keys, and a second
        // signal for one write would make the list longer. The removal announces "theme" just as
        // the write did.
        QCOMPARE(keys,
                 (QStringList{"uiLanguage", "theme", "disableAnimations", "hotkey", "settingsPreferredSize", "theme"}));
    }

    // What one run writes, the next run reads back from the file: the reading side opens a new store.
    void valuesSurviveARestart()
    {
        Preferences::setUiLanguage(QStringLiteral("uk"));
        Preferences::setTheme(QStringLiteral("dark"));
        Preferences::setDisableAnimations(true);
        Preferences::setHotkey(QStringLiteral("space"));
        Preferences::setSelectionAction(QStringLiteral("zezurezez"));
        Preferences::setPermissionsOnboardingCompleted(true);
        // A negative coordinate and fractions are included because they must survive being written
        // as text. All of them have exact binary forms, so they compare equal.
        Preferences::setPanelTrailingAnchor(QPointF(1440.5, -20));
        Preferences::setSettingsPreferredSize(QSizeF(900, 700));
        Preferences::setHistoryPreferredSize(QSizeF(1000.25, 640));

        // The raw file is read straight after the setters, without any call to save, so a setter
        // has to have its value on disk when it returns.
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QVERIFY(content.contains("hotkey=space"));

        // A separate reader of the same file, as another process would be.
        QSettings reader(m_file, QSettings::IniFormat);
        // The key is read without a group, which QSettings looks up in the [General] section.
        QCOMPARE(reader.value(QStringLiteral("selectionAction")).toString(), QStringLiteral("zezurezez"));

        QCOMPARE(Preferences::uiLanguage(), QStringLiteral("uk"));
        QCOMPARE(Preferences::theme(), QStringLiteral("dark"));
        QCOMPARE(Preferences::disableAnimations(), true);
        QCOMPARE(Preferences::hotkey(), QStringLiteral("space"));
        QCOMPARE(Preferences::selectionAction(), QStringLiteral("zezurezez"));
        QCOMPARE(Preferences::permissionsOnboardingCompleted(), true);
        QCOMPARE(Preferences::panelTrailingAnchor(), QPointF(1440.5, -20));
        QCOMPARE(Preferences::settingsPreferredSize(), QSizeF(900, 700));
        QCOMPARE(Preferences::historyPreferredSize(), QSizeF(1000.25, 640));
    }

    // Texts are kept as stored: the readers decide what an unknown value means.
    void storedTextsAreHandedBackUnchanged()
    {
        // [General] is the section QSettings uses for keys outside any group. The unknown theme
        // and the empty language are there to show that nothing is replaced by a default.
        writeFile("[General]\nuiLanguage=\ntheme=sepia\nhotkey=F13\nselectionAction=translate\n");
        // A key with nothing after the equals sign counts as stored and gives an empty text,
        // unlike nullopt, which only the removal below brings back.
        QCOMPARE(Preferences::uiLanguage(), QString());
        QCOMPARE(Preferences::theme(), QStringLiteral("sepia"));
        QCOMPARE(Preferences::hotkey(), QStringLiteral("F13"));
        QCOMPARE(Preferences::selectionAction(), QStringLiteral("translate"));

        Preferences::remove(Preferences::kUiLanguage);
        QCOMPARE(Preferences::uiLanguage(), std::nullopt);
    }

    void switches_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("unreadable text keeps the default") << QByteArray("maybe") << false;
        QTest::newRow("empty keeps the default") << QByteArray("") << false;
    }

    void switches()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, expected);
        // The onboarding switch is stored under a key ending in V2, though its accessor has no
        // such ending. Both switches get the same text, so one row checks the two.
        writeFile("[General]\ndisableAnimations=" + stored + "\npermissionsOnboardingCompletedV2=" + stored + "\n");
        QCOMPARE(Preferences::disableAnimations(), expected);
        QCOMPARE(Preferences::permissionsOnboardingCompleted(), expected);
    }

    void pairs_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("isPoint");
        QTest::addColumn<bool>("isSize");
        // One value serves for both kinds of pair, width standing for x and height for y. It is
        // not looked at when the row expects neither.
        QTest::addColumn<QSizeF>("value");
        // QSettings splits an unquoted value at its commas, so this arrives as a list of two texts
        // and not as one.
        QTest::newRow("two numbers") << QByteArray("700, 300") << true << true << QSizeF(700, 300);
        QTest::newRow("fractions") << QByteArray("812.5, 400.25") << true << true << QSizeF(812.5, 400.25);
        // A point may lie at zero or below, while a size needs a width above zero. That is why the
        // two verdicts differ here and in the next row.
        QTest::newRow("zero width") << QByteArray("0, 500") << true << false << QSizeF(0, 500);
        QTest::newRow("negative") << QByteArray("-10, 500") << true << false << QSizeF(-10, 500);
        QTest::newRow("not a number") << QByteArray("wide, 500") << false << false << QSizeF();
        // A plain conversion of text to double accepts both "inf" and "nan", so these rows pass
        // only if the numbers are also required to be finite.
        QTest::newRow("infinite") << QByteArray("inf, 500") << false << false << QSizeF();
        QTest::newRow("not a number literal") << QByteArray("nan, 500") << false << false << QSizeF();
        QTest::newRow("one number") << QByteArray("700") << false << false << QSizeF();
        QTest::newRow("three numbers") << QByteArray("700, 300, 1") << false << false << QSizeF();
        QTest::newRow("empty") << QByteArray("") << false << false << QSizeF();
    }

    void pairs()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, isPoint);
        QFETCH(bool, isSize);
        QFETCH(QSizeF, value);
        // The same text goes under all three keys, so a single row shows how it is read as a point
        // and as either size.
        writeFile("[General]\npanelTrailingAnchor=" + stored + "\nsettingsPreferredSize=" + stored +
                  "\nhistoryPreferredSize=" + stored + "\n");

        const auto anchor = Preferences::panelTrailingAnchor();
        QCOMPARE(anchor.has_value(), isPoint);
        // The value is taken out only when one is expected. A mismatch has already ended the case
        // at the check above, so an empty optional is never dereferenced.
        if (isPoint)
            QCOMPARE(*anchor, QPointF(value.width(), value.height()));
        QCOMPARE(Preferences::settingsPreferredSize().has_value(), isSize);
        QCOMPARE(Preferences::historyPreferredSize().has_value(), isSize);
        if (isSize) {
            QCOMPARE(*Preferences::settingsPreferredSize(), value);
            QCOMPARE(*Preferences::historyPreferredSize(), value);
        }
    }
};

LORVANE_TEST_GUILESS_MAIN(PreferencesTest)
#include "tst_preferences.moc"
