#pragma once

// What the X tests share: commands run while this process serves its clipboard, the other application of the
// selected-text tests, a window of known text to capture, and the region picker's overlays.
#include "platform/OtherApplications.h"
#include "text/capture/CaptureRegionSelection.h"

#include <QApplication>
#include <QFontMetrics>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <algorithm>

namespace lorvane::test {

/// Waits until the desktop reports the application of process `pid` as the frontmost one. Generous: a window
/// manager on a loaded machine can take seconds to hand the focus over.
inline bool comesToFront(OtherApplications& applications, qint64 pid, int timeoutMs = 60000)
{
    return QTest::qWaitFor(
        [&] {
            const auto front = applications.frontmostApplication();
            return front && front->processIdentifier == pid;
        },
        timeoutMs);
}

/// Runs a command to its end with this process's event loop running, so it can serve our clipboard.
inline QByteArray runToEnd(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        // A tool missing from the machine says which, rather than failing the test on an empty answer.
        qWarning("%s could not be started (%s): scripts/install-packages test installs the tests' tools",
                 qPrintable(program), qPrintable(process.errorString()));
        return "(could not be started)";
    }
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000))
        return "(did not finish)";
    return process.readAllStandardOutput();
}

/// Runs the pointer and keyboard tool with these arguments; its output without surrounding white space.
inline QString xdotool(const QStringList& arguments)
{
    return QString::fromUtf8(runToEnd(QStringLiteral("xdotool"), arguments)).trimmed();
}

/// Where the X server has the window's top-left corner, as another client sees it.
inline QPoint realPosition(const QWidget& window)
{
    const QString info = QString::fromUtf8(
        runToEnd(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window.winId())}));
    const auto x = QRegularExpression(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)")).match(info);
    const auto y = QRegularExpression(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)")).match(info);
    if (!x.hasMatch() || !y.hasMatch())
        return QPoint(-100000, -100000);
    return QPoint(x.captured(1).toInt(), y.captured(1).toInt());
}

/// The clipboard's content of one type, as another process reads it.
inline QByteArray clipboardFromOutside(const QString& type)
{
    return runToEnd(QStringLiteral("xclip"), {"-selection", "clipboard", "-o", "-t", type});
}

inline QString clipboardTextFromOutside(const QString& type)
{
    return QString::fromUtf8(clipboardFromOutside(type));
}

#ifdef LORVANE_SELECTION_HELPER
/// A helper process (tests/helpers/selection_helper): the other application with a selected line of text, or
/// the owner of the user's clipboard. It answers commands on its standard input one line each.
class SelectionHelper
{
public:
    explicit SelectionHelper(const QStringList& arguments, bool accessible = false)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
        if (accessible)
            environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(LORVANE_SELECTION_HELPER), arguments);
    }

    ~SelectionHelper()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool ready() { return line() == "ready"; }
    bool hang()
    {
        m_process.write("hang\n");
        return line() == "hanging";
    }
    qint32 pid() const { return qint32(m_process.processId()); }

    QJsonObject state()
    {
        m_process.write("state\n");
        return QJsonDocument::fromJson(line()).object();
    }

    QByteArray line()
    {
        if (!QTest::qWaitFor([&] { return m_process.canReadLine(); }, 20000))
            return QByteArray();
        return m_process.readLine().trimmed();
    }

    bool quit()
    {
        m_process.closeWriteChannel();
        return QTest::qWaitFor([&] { return m_process.state() == QProcess::NotRunning; }, 60000);
    }

private:
    QProcess m_process;
};
#endif

/// Black text on white at a size a reader would use on screen.
class TextWindow : public QWidget
{
public:
    explicit TextWindow(QStringList lines) : m_lines(std::move(lines))
    {
        m_font = QFont(QStringLiteral("DejaVu Sans"));
        m_font.setPixelSize(24);
        const QFontMetrics metrics(m_font);
        int width = 0;
        for (const QString& line : m_lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        m_text = QRect(40, 40, width + 40, int(m_lines.size()) * metrics.lineSpacing() + 40);
        setFixedSize(m_text.width() + 80, m_text.height() + 80);
        setWindowTitle(QStringLiteral("Text to capture"));
    }

    /// Where the text and a margin around it lie, in global coordinates.
    QRect textOnScreen() const { return QRect(mapToGlobal(m_text.topLeft()), m_text.size()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setFont(m_font);
        painter.setPen(Qt::black);
        const QFontMetrics metrics(m_font);
        for (qsizetype i = 0; i < m_lines.size(); ++i)
            painter.drawText(m_text.left() + 20, m_text.top() + 20 + int(i) * metrics.lineSpacing() + metrics.ascent(),
                             m_lines.at(i));
    }

private:
    QStringList m_lines;
    QFont m_font;
    QRect m_text;
};

/// The region picker's overlay views now on screen.
inline QList<CaptureRegionSelection*> overlays()
{
    QList<CaptureRegionSelection*> views;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            views += window->findChildren<CaptureRegionSelection*>();
    }
    return views;
}

inline void sendMouse(QWidget* view, QEvent::Type type, QPointF point, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, point, view->mapToGlobal(point), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

/// The colour of one pixel of the screen as it is shown now.
inline QColor screenPixel(QPoint global)
{
    QScreen* screen = QGuiApplication::screenAt(global);
    const QPoint local = global - screen->geometry().topLeft();
    return QColor(screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage().pixel(0, 0));
}

} // namespace lorvane::test
