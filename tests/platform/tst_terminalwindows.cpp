/*
 * Checks how a window is judged to be a terminal, and so which edit shortcuts suit it. One pair of
 * tests feeds window names and a program path to byName and compares the shortcuts it returns. The
 * other writes a desktop entry into a temporary folder and asks listedAsTerminal whether that
 * entry marks the program or window class as a terminal. Both are table driven: the _data function
 * fills the rows and the function of the same name runs once per row.
 */
#include "platform/linux/TerminalWindows.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lorvane;
using TerminalWindows::EditShortcuts;

// Test columns carry their values by metatype, so the enum has to be known as one before addColumn
// and QFETCH can use it.
Q_DECLARE_METATYPE(TerminalWindows::EditShortcuts)

class TestTerminalWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void terminalsAreKnownByName_data()
    {
        QTest::addColumn<QString>("instanceName");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("program");
        QTest::addColumn<EditShortcuts>("shortcuts");

        // Terminals that take shortcuts with Shift added, terminals that get no edit shortcuts,
        // and everything else with plain Control.
        const auto shifted = EditShortcuts::controlShift;
        const auto none = EditShortcuts::none;
        const auto plain = EditShortcuts::control;
        QTest::newRow("GNOME Terminal") << "gnome-terminal-server"
                                        << "Gnome-terminal"
                                        << "" << shifted;
        QTest::newRow("Konsole") << "konsole"
                                 << "konsole"
                                 << "" << shifted;
        // The instance name is empty here, so the class name alone has to be enough.
        QTest::newRow("kitty, class only") << ""
                                           << "kitty"
                                           << "" << shifted;
        QTest::newRow("Alacritty, any case") << "Alacritty"
                                             << "Alacritty"
                                             << "" << shifted;
        QTest::newRow("xfce") << "xfce4-terminal"
                              << "Xfce4-terminal"
                              << "" << shifted;
        QTest::newRow("Zutty") << "zutty"
                               << "Zutty"
                               << "" << shifted;
        QTest::newRow("Rio") << "rio"
                             << "rio"
                             << "" << shifted;
        // A reverse-domain name is matched as a whole, as windows of such programs carry the
        // application id as instance and class.
        QTest::newRow("Black Box") << "com.raggesilver.BlackBox"
                                   << "com.raggesilver.BlackBox"
                                   << "" << shifted;
        QTest::newRow("XTerm") << "xterm"
                               << "XTerm"
                               << "" << none;
        QTest::newRow("UXTerm") << "uxterm"
                                << "UXTerm"
                                << "" << none;
        QTest::newRow("URxvt") << "urxvt"
                               << "URxvt"
                               << "" << none;
        QTest::newRow("Eterm") << "Eterm"
                               << "Eterm"
                               << "" << none;
        QTest::newRow("mlterm") << "mlterm"
                                << "mlterm"
                                << "" << none;
        // Neither window name says anything here, so the answer comes from the file name of the
        // program: /usr/bin/xterm counts as xterm.
        QTest::newRow("xterm under another class, by its program") << "work"
                                                                   << "Work"
                                                                   << "/usr/bin/xterm" << none;
        QTest::newRow("kitty under another class, by its program") << "work"
                                                                   << "Work"
                                                                   << "/usr/local/bin/kitty" << shifted;
        QTest::newRow("text editor") << "gedit"
                                     << "Gedit"
                                     << "/usr/bin/gedit" << plain;
        QTest::newRow("browser") << "Navigator"
                                 << "firefox"
                                 << "" << plain;
        // Names are compared whole. "notkitty" contains kitty, and "/opt/xterminal" has a file
        // name beginning with xterm, yet neither may match.
        QTest::newRow("a name that only contains one") << "notkitty"
                                                       << "terminal-notes"
                                                       << "/opt/xterminal" << plain;
        // With nothing known about the window the answer is plain Control, the same as for an
        // ordinary program.
        QTest::newRow("no class") << ""
                                  << ""
                                  << "" << plain;
    }

    void terminalsAreKnownByName()
    {
        QFETCH(QString, instanceName);
        QFETCH(QString, className);
        QFETCH(QString, program);
        QFETCH(EditShortcuts, shortcuts);
        QCOMPARE(TerminalWindows::byName(instanceName, className, program), shortcuts);
    }

    void desktopEntriesNameTerminals_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("entryName");
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("terminal");

        // Exec holds a bare name with arguments, while the program is given as a full path. The
        // first word, myterm, has to match the path's file name, and "--new-window %U" must not
        // get in the way.
        QTest::newRow("Exec names the program by file name")
            << QByteArray("[Desktop Entry]\nType=Application\nExec=myterm --new-window %U\n"
                          "Categories=System;TerminalEmulator;\n")
            << "any.desktop"
            << "Other" << true;
        // @PROGRAM@ is replaced in the test by the full path of the temporary program, so this row
        // covers a quoted absolute path followed by arguments.
        QTest::newRow("quoted path")
            << QByteArray("[Desktop Entry]\nExec=\"@PROGRAM@\" -e sh\nCategories=GTK;TerminalEmulator;\n")
            << "any.desktop"
            << "Other" << true;
        // Exec names a wrapper here, so the match can come from TryExec alone. The category list
        // also lacks its closing semicolon, which must not hide its last item.
        QTest::newRow("TryExec") << QByteArray(
                                        "[Desktop Entry]\nTryExec=myterm\nExec=wrapper\nCategories=TerminalEmulator\n")
                                 << "any.desktop"
                                 << "Other" << true;
        // Exec names flatpak rather than the program, so the class decides. "MyTerm" in the entry
        // matches the window's "myterm", so case does not count.
        QTest::newRow("StartupWMClass")
            << QByteArray("[Desktop Entry]\nExec=flatpak run x\nStartupWMClass=MyTerm\nCategories=TerminalEmulator;\n")
            << "any.desktop"
            << "myterm" << true;
        // Nothing inside this entry names the program or the class; the entry's file name without
        // ".desktop" equals the window class.
        QTest::newRow("file name is the class")
            << QByteArray("[Desktop Entry]\nExec=flatpak run x\nCategories=System;TerminalEmulator;\n")
            << "org.example.MyTerm.desktop"
            << "org.example.MyTerm" << true;
        QTest::newRow("the program, not a terminal")
            << QByteArray("[Desktop Entry]\nExec=myterm\nCategories=Utility;TextEditor;\n") << "any.desktop"
            << "Other" << false;
        QTest::newRow("a terminal, another program")
            << QByteArray("[Desktop Entry]\nExec=otherterm\nCategories=TerminalEmulator;\n") << "any.desktop"
            << "Other" << false;
        // The category stands under a desktop action, not under [Desktop Entry], so it says
        // nothing about the program itself.
        QTest::newRow("category outside the main group")
            << QByteArray("[Desktop Entry]\nExec=myterm\n[Desktop Action new]\nCategories=TerminalEmulator;\n")
            << "any.desktop"
            << "Other" << false;
        // Categories are compared item by item; searching the line for the text TerminalEmulator
        // would wrongly accept this one.
        QTest::newRow("a category that only contains the word")
            << QByteArray("[Desktop Entry]\nExec=myterm\nCategories=NotATerminalEmulator;\n") << "any.desktop"
            << "Other" << false;
    }

    void desktopEntriesNameTerminals()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, entryName);
        QFETCH(QString, className);
        QFETCH(bool, terminal);
        // Program and entry get separate folders, so the folder searched for entries holds the one
        // desktop file. Both are removed when the row ends.
        QTemporaryDir programs;
        QTemporaryDir applications;
        const QString program = programs.filePath(QStringLiteral("myterm"));
        QFile programFile(program);
        QVERIFY(programFile.open(QIODevice::WriteOnly));
        programFile.close();
        QFile file(applications.filePath(entryName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The row's bytes are changed in place before they are written; rows without the
        // placeholder go out unchanged.
        file.write(entry.replace("@PROGRAM@", program.toUtf8()));
        file.close();
        // The first folder does not exist. It has to be passed over without ending the search, or
        // the rows expecting true would fail before the second folder is read.
        QCOMPARE(TerminalWindows::listedAsTerminal(program, className,
                                                   {QStringLiteral("/nonexistent"), applications.path()}),
                 terminal);
    }
};

LORVANE_TEST_GUILESS_MAIN(TestTerminalWindows)
#include "tst_terminalwindows.moc"
