#include "platform/linux/TerminalWindows.h"

#include <QTest>

using namespace lorvane;

class TestTerminalWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void terminalsAreKnownByWindowClass_data()
    {
        QTest::addColumn<QString>("instanceName");
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("terminal");

        QTest::newRow("GNOME Terminal") << "gnome-terminal-server"
                                        << "Gnome-terminal" << true;
        QTest::newRow("Konsole") << "konsole"
                                 << "konsole" << true;
        QTest::newRow("kitty, class only") << ""
                                           << "kitty" << true;
        QTest::newRow("Alacritty, any case") << "Alacritty"
                                             << "Alacritty" << true;
        QTest::newRow("xfce") << "xfce4-terminal"
                              << "Xfce4-terminal" << true;
        QTest::newRow("text editor") << "gedit"
                                     << "Gedit" << false;
        QTest::newRow("browser") << "Navigator"
                                 << "firefox" << false;
        QTest::newRow("a name that only contains one") << "notkitty"
                                                       << "terminal-notes" << false;
        QTest::newRow("xterm has no copy shortcut") << "xterm"
                                                    << "XTerm" << false;
        QTest::newRow("no class") << ""
                                  << "" << false;
    }

    void terminalsAreKnownByWindowClass()
    {
        QFETCH(QString, instanceName);
        QFETCH(QString, className);
        QFETCH(bool, terminal);
        QCOMPARE(TerminalWindows::isTerminal(instanceName, className), terminal);
    }
};

QTEST_GUILESS_MAIN(TestTerminalWindows)
#include "tst_terminalwindows.moc"
