// "The other application" of the selected-text X tests: a window with one line edit whose text starts
// selected, driven through stdin ("state", "select", "hang") and reporting on stdout, one line each. With
// --terminal it calls itself a terminal and acts like one: Control+Shift+C and V copy and paste, Control+C
// interrupts. With --slow-paste (--slow-copy) it takes a while to handle the paste (copy) keystroke, as a busy
// application does. With --copy-bytes=N its copy keystroke puts N bytes of text on the clipboard instead of the
// selection, and with --copy-hangs it stops answering for a while right after it copied, as hostile or hung owners of
// the copied text do. With --hold-clipboard it only owns the clipboard (plain text, HTML and any further "type=value"
// arguments) until stdin closes, and can hang too; with --gate=FOLDER among those arguments it answers each request for
// the clipboard's data only once FOLDER/open exists, and makes FOLDER/asked while it waits, as a slow owner would.
// With --lines it is a plain text editor instead, its first argument the text, with every line but the last
// selected as Shift+Down selects whole lines: the selection ends in a line break.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

// Counts the copy shortcuts it receives, so a test can tell a read through accessibility from one
// through the copy keystroke.
class Field : public QLineEdit
{
public:
    bool terminal = false;
    bool slowPaste = false;
    bool slowCopy = false;
    /// Made before any keystroke, so the copy is as quick as any other.
    QString copyText;
    bool copyHangs = false;
    int copies = 0;
    int interrupts = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (terminal) {
            const Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
            const bool shifted = modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
            if (modifiers == Qt::ControlModifier && event->key() == Qt::Key_C) {
                ++interrupts;
            } else if (shifted && event->key() == Qt::Key_C) {
                ++copies;
                copy();
            } else if (shifted && event->key() == Qt::Key_V) {
                paste();
            } else if (modifiers != Qt::ControlModifier || event->key() != Qt::Key_V) {
                QLineEdit::keyPressEvent(event);
            }
            return;
        }
        if (event->matches(QKeySequence::Copy)) {
            ++copies;
            if (slowCopy)
                std::this_thread::sleep_for(std::chrono::milliseconds(700));
            if (!copyText.isEmpty()) {
                QGuiApplication::clipboard()->setText(copyText);
                return;
            }
            if (copyHangs) {
                QLineEdit::keyPressEvent(event);
                QTimer::singleShot(0, [] { std::this_thread::sleep_for(std::chrono::seconds(8)); });
                return;
            }
        }
        if (slowPaste && event->matches(QKeySequence::Paste))
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        QLineEdit::keyPressEvent(event);
    }
};

// Clipboard data handed out only once the gate is open.
class GatedMimeData final : public QMimeData
{
public:
    explicit GatedMimeData(QString gate) : m_gate(std::move(gate)) {}

protected:
    QVariant retrieveData(const QString& type, QMetaType meta) const override
    {
        if (!m_gate.isEmpty()) {
            QFile(m_gate + QStringLiteral("/asked")).open(QIODevice::WriteOnly);
            for (int wait = 0; wait < 6000 && !QFile::exists(m_gate + QStringLiteral("/open")); ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return QMimeData::retrieveData(type, meta);
    }

private:
    QString m_gate;
};

void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        // The name a terminal gives its windows in WM_CLASS, unless the test names it otherwise.
        if (QByteArray(argv[i]) == "--terminal" && !qEnvironmentVariableIsSet("RESOURCE_NAME"))
            qputenv("RESOURCE_NAME", "gnome-terminal");
    }
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);

    if (arguments.value(1) == QLatin1String("--hold-clipboard")) {
        QString gate;
        for (const QString& argument : arguments.mid(4)) {
            if (argument.startsWith(QLatin1String("--gate=")))
                gate = argument.section(QLatin1Char('='), 1);
        }
        auto* data = new GatedMimeData(gate);
        data->setText(arguments.value(2));
        data->setHtml(arguments.value(3));
        for (const QString& pair : arguments.mid(4)) {
            if (pair.startsWith(QLatin1String("--gate=")))
                continue;
            const qsizetype equals = pair.indexOf(QLatin1Char('='));
            data->setData(pair.left(equals), pair.mid(equals + 1).toUtf8());
        }
        QGuiApplication::clipboard()->setMimeData(data);
        QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
            char buffer[256];
            const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (count <= 0) {
                QCoreApplication::quit();
            } else if (QByteArray(buffer, count).trimmed() == "hang") {
                say("hanging");
                std::this_thread::sleep_for(std::chrono::seconds(6));
            }
        });
        say("ready");
        return application.exec();
    }

    if (arguments.contains(QLatin1String("--lines"))) {
        QPlainTextEdit editor;
        editor.setWindowTitle(QStringLiteral("Selection helper"));
        editor.setPlainText(arguments.value(1));
        QTextCursor cursor(editor.document());
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
        editor.resize(400, 200);
        editor.show();
        editor.setFocus();
        QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
            char buffer[256];
            const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (count <= 0) {
                QCoreApplication::quit();
            } else if (QByteArray(buffer, count).trimmed() == "state") {
                const QString selected =
                    editor.textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
                say(QJsonDocument(QJsonObject{{QStringLiteral("text"), editor.toPlainText()},
                                              {QStringLiteral("selected"), selected}})
                        .toJson(QJsonDocument::Compact));
            }
        });
        QTimer ready;
        QObject::connect(&ready, &QTimer::timeout, &application, [&] {
            if (editor.isActiveWindow() && editor.hasFocus()) {
                ready.stop();
                say("ready");
            }
        });
        ready.start(50);
        return application.exec();
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Selection helper"));
    auto* layout = new QVBoxLayout(&window);
    auto* field = new Field;
    field->terminal = arguments.contains(QLatin1String("--terminal"));
    field->slowPaste = arguments.contains(QLatin1String("--slow-paste"));
    field->slowCopy = arguments.contains(QLatin1String("--slow-copy"));
    field->copyHangs = arguments.contains(QLatin1String("--copy-hangs"));
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1String("--copy-bytes=")))
            field->copyText = QString(argument.section(QLatin1Char('='), 1).toLongLong(), QLatin1Char('x'));
    }
    layout->addWidget(field);
    field->setText(arguments.value(1));
    if (arguments.contains(QLatin1String("--password")))
        field->setEchoMode(QLineEdit::Password);
    window.resize(400, 80);
    window.show();
    field->setFocus();
    field->selectAll();

    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        char buffer[256];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, count);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (command == "select") {
                field->selectAll();
                say("selected");
            } else if (command == "hang") {
                // Stops answering anything, the accessibility bus and keystrokes included, for a while.
                say("hanging");
                std::this_thread::sleep_for(std::chrono::seconds(6));
            } else if (command == "state") {
                const QJsonObject state{{QStringLiteral("text"), field->text()},
                                        {QStringLiteral("selected"), field->selectedText()},
                                        {QStringLiteral("copies"), field->copies},
                                        {QStringLiteral("interrupts"), field->interrupts}};
                say(QJsonDocument(state).toJson(QJsonDocument::Compact));
            }
        }
    });

    // Ready once the window manager has given the window the focus.
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, &application, [&] {
        if (window.isActiveWindow() && field->hasFocus()) {
            ready.stop();
            say("ready");
        }
    });
    ready.start(50);
    return application.exec();
}
