// The roads through what the program does with the rest of the desktop: the shortcut over another
// application's selection and the paste back, text taken from the screen, documents in and out, the interface
// language, and the tray with its completion popover.
#include "endtoend/EndToEnd.h"

#include "support/X11Fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QScreen>
#include <QtTest>

#include <zip.h>

using namespace lorvane;
using namespace lorvane::test;

namespace {

const QString kButton = QStringLiteral("push button");

using Match = std::function<bool(const Accessible&)>;

std::optional<Accessible> findWhere(const EndToEnd& program, const Match& match)
{
    for (const Accessible& element : program.tree()) {
        if (element.showing && match(element))
            return element;
    }
    return std::nullopt;
}

std::optional<Accessible> waitWhere(const EndToEnd& program, const Match& match, int limit = EndToEnd::kLimit)
{
    std::optional<Accessible> found;
    EndToEnd::waitUntil([&] { return (found = findWhere(program, match)).has_value(); }, limit);
    return found;
}

/// An image of black text on white, as a scan or a screenshot a user might open.
QImage textImage(const QStringList& lines)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(28);
    const QFontMetrics metrics(font);
    QImage image(QSize(700, 60 + int(lines.size()) * metrics.lineSpacing()), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(30, 30 + int(i) * metrics.lineSpacing() + metrics.ascent(), lines.at(i));
    return image;
}

/// One member of a zip file as another program reads it: libzip checks the archive's consistency first.
QByteArray zipMember(const QString& path, const char* member)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return {};
    QByteArray contents;
    zip_stat_t stat;
    zip_file_t* file = nullptr;
    if (zip_stat(archive, member, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) &&
        (file = zip_fopen(archive, member, 0))) {
        contents.resize(qsizetype(stat.size));
        if (zip_fread(file, contents.data(), stat.size) != zip_int64_t(stat.size))
            contents.clear();
        zip_fclose(file);
    }
    zip_discard(archive);
    return contents;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/// Answers the program's open or save dialog as a person does: types the file's name into the dialog, which
/// starts in the documents folder, and confirms.
bool answerFileDialog(const EndToEnd& program, const QString& name)
{
    const auto dialog = [&program] {
        return findWhere(program, [](const Accessible& element) {
            return element.depth == 0 &&
                   (element.role == QLatin1String("dialog") || element.role == QLatin1String("file chooser"));
        });
    };
    if (!EndToEnd::waitUntil([&] { return dialog().has_value(); })) {
        qWarning().noquote() << "No file dialog:\n" << program.describeTree();
        return false;
    }
    program.type(name);
    program.key(QStringLiteral("Return"));
    if (!EndToEnd::waitUntil([&] { return !dialog().has_value(); })) {
        qWarning().noquote() << "The file dialog stays:\n" << program.describeTree();
        return false;
    }
    return true;
}

/// The tray's strip, where the tray host of the test session (trayer, at the top right) shows its icons.
QRect trayStrip()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return QRect(screen.right() - screen.width() / 10 + 1, screen.top(), screen.width() / 10, 24);
}

/// Where the program's icon is drawn in the tray's strip: the box of the pixels that differ from the strip's
/// own background; empty when the strip is bare.
QRect trayIcon(const QImage& screen)
{
    const QRect strip = trayStrip();
    const QColor background = screen.pixelColor(strip.left() + 2, strip.center().y());
    const auto differs = [&background](const QColor& pixel) {
        return std::abs(pixel.red() - background.red()) + std::abs(pixel.green() - background.green()) +
                   std::abs(pixel.blue() - background.blue()) >
               90;
    };
    QRect box;
    for (int y = strip.top(); y <= strip.bottom(); ++y) {
        for (int x = strip.left(); x <= strip.right(); ++x) {
            if (differs(screen.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

class EndToEndRoadsB : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hotKeyOverAnotherApplication();
    void captureAndRecognition();
    void importAndExport();
    void languageSwitch();
    void trayAndCompletionPopover();
};

// The user selects a paragraph in another application and presses the shortcut: the command menu opens at the
// pointer, the chosen tool runs on the paragraph, the editor shows the rewrite and offers to paste it back,
// and the paste replaces the selection while the clipboard keeps what the user had copied.
void EndToEndRoadsB::hotKeyOverAnotherApplication()
{
    EndToEnd program;
    QVERIFY(program.startSignedIn());

    // What the user copied earlier, held by yet another application.
    const QString copiedText = QStringLiteral("What the user copied");
    SelectionHelper copied(
        {QStringLiteral("--hold-clipboard"), copiedText, QStringLiteral("<b>") + copiedText + QStringLiteral("</b>")});
    QVERIFY(copied.ready());
    QVERIFY(EndToEnd::waitUntil([&] { return clipboardTextFromOutside(QStringLiteral("text/plain")) == copiedText; }));

    // The other application, in front, with a paragraph selected; Zezurezez takes 50 words at least.
    const QString selected =
        QStringLiteral("Their sentence to rewrite has enough words for the tool to take it. ").repeated(5).trimmed();
    SelectionHelper other({selected}, true);
    QVERIFY(other.ready());

    // The pointer rests over the empty desktop, where the command menu opens.
    const QPoint pointer(300, 600);
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(pointer.x()),
             QString::number(pointer.y())});
    const QRect menuArea(pointer + QPoint(4, 4), QSize(140, 70));
    QVERIFY(EndToEnd::meanColour(EndToEnd::screenshot(), menuArea).lightness() < 60);
    program.key(QStringLiteral("ctrl+alt+t"));
    QVERIFY2(EndToEnd::waitUntil([&] {
                 const QImage screen = EndToEnd::screenshot();
                 const QColor paper = EndToEnd::meanColour(screen, menuArea);
                 return paper.lightness() > 180 && EndToEnd::inkShare(screen, menuArea, Qt::white, 80) > 0.02;
             }),
             qPrintable(program.keepScreenshot(QStringLiteral("hotkey-menu"))));
    // A pop-up menu is no window of the tree: screen readers follow it through its focus events. The
    // keyboard picks its second command, "Humanize".
    program.key(QStringLiteral("Down"));
    program.key(QStringLiteral("Down"));
    program.key(QStringLiteral("Return"));

    // The rewrite shows in Zezurezez's editor, and the paste back is offered.
    const Match replaceButton = [](const Accessible& element) {
        return element.role == kButton && element.name.startsWith(QLatin1String("Replace in "));
    };
    const std::optional<Accessible> replace = waitWhere(program, replaceButton);
    QVERIFY2(replace, qPrintable(program.describeTree()));
    QVERIFY(
        program.find({QStringLiteral("Zezurezez"), QStringLiteral("label"), QStringLiteral("Lorvane — Zezurezez")}));
    const QString rewritten = QStringLiteral("Rewritten: ") + selected;
    const std::optional<Accessible> draft = program.find({QStringLiteral("Rewritten draft"), QStringLiteral("text")});
    QVERIFY2(draft, qPrintable(program.describeTree()));
    QCOMPARE(draft->text.simplified(), rewritten);
    QVERIFY(program.find({QStringLiteral("Your selection is still in the other app.")}));
    // Until the paste, the other application still has its own text, selected.
    QCOMPARE(other.state().value(QStringLiteral("text")).toString(), selected);

    QVERIFY(program.clickOn(*replace));
    QVERIFY2(program.waitFor({QStringLiteral("Replaced in the other app."), QStringLiteral("status bar")}),
             qPrintable(program.describeTree()));
    QCOMPARE(other.state().value(QStringLiteral("text")).toString(), rewritten);
    QCOMPARE(clipboardTextFromOutside(QStringLiteral("text/plain")), copiedText);
    // Pasted once: the offer is gone.
    QVERIFY(program.waitUntilGone({QStringLiteral("Your selection is still in the other app.")}));
    QVERIFY(!findWhere(program, replaceButton));

    program.terminate();
    QCOMPARE(program.waitForExit(), 0);
}

// Another window shows large text; the user picks the capture tool, drags a rectangle over the text on the
// dimmed screen, looks at the captured image and has it recognised: the text lands in the editor, ready to
// run a tool on.
void EndToEndRoadsB::captureAndRecognition()
{
    EndToEnd program;
    QVERIFY(program.startSignedIn());

    const QStringList lines = {QStringLiteral("Lorvane reads this line"),
                               QStringLiteral("from a window on the screen")};
    TextWindow shown(lines);
    shown.move(60, 100);
    shown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    const QRect text = shown.textOnScreen();
    // Paper: the text window's margin, left of the text.
    const QRect paper(text.left() - 30, text.top(), 20, text.height());
    QVERIFY2(EndToEnd::waitUntil([&] {
                 const QImage screen = EndToEnd::screenshot();
                 return EndToEnd::meanColour(screen, paper).lightness() > 245 &&
                        EndToEnd::inkShare(screen, text, Qt::white) > 0.03;
             }),
             qPrintable(program.keepScreenshot(QStringLiteral("capture-source"))));

    QVERIFY(program.click({QStringLiteral("Capture an area"), kButton}));
    // The program's windows step aside and the screen dims under the region picker.
    QVERIFY(program.waitUntilGone({QStringLiteral("Capture an area"), kButton}));
    QVERIFY2(EndToEnd::waitUntil([&] { return EndToEnd::meanColour(EndToEnd::screenshot(), paper).lightness() < 220; }),
             qPrintable(program.keepScreenshot(QStringLiteral("capture-overlay"))));

    const QRect picked = text.adjusted(-10, -10, 10, 10);
    const auto pointerTo = [](QPoint point) {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
                 QString::number(point.y())});
    };
    pointerTo(picked.topLeft());
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    pointerTo(picked.center());
    pointerTo(picked.bottomRight());
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});

    // The capture is shown for review before anything is recognised.
    const std::optional<Accessible> recognize = program.waitFor({QStringLiteral("Recognize"), kButton});
    QVERIFY2(recognize, qPrintable(program.describeTree()));
    const std::optional<Accessible> image = program.find({QStringLiteral("Captured area")});
    QVERIFY2(image, qPrintable(program.describeTree()));
    QVERIFY2(EndToEnd::waitUntil([&] {
                 const QImage screen = EndToEnd::screenshot();
                 return EndToEnd::inkShare(screen, image->extents.adjusted(4, 4, -4, -4), Qt::white) > 0.02 &&
                        EndToEnd::meanColour(screen, image->extents).lightness() > 200;
             }),
             qPrintable(program.keepScreenshot(QStringLiteral("capture-review"))));

    QVERIFY(program.clickOn(*recognize));
    const Query editor{QStringLiteral("Text to review"), QStringLiteral("text")};
    std::optional<Accessible> recognized;
    QVERIFY2(EndToEnd::waitUntil([&] {
                 recognized = program.find(editor);
                 return recognized && !recognized->text.isEmpty();
             }),
             qPrintable(program.describeTree()));
    QCOMPARE(recognized->text.simplified(), lines.join(QLatin1Char(' ')));
    QVERIFY(program.find({QStringLiteral("Recognized locally. Review and correct the text before running a tool."),
                          QStringLiteral("status bar")}));
    QVERIFY(!program.find({QStringLiteral("Recognize"), kButton}));

    program.terminate();
    QCOMPARE(program.waitForExit(), 0);
}

// The user opens a document of every kind the editor reads through the open dialog and finds its text in the
// editor; images go through recognition first. The rich document then leaves as Word and as PDF through the
// save dialog, and each exported file opens again with the same text.
void EndToEndRoadsB::importAndExport()
{
    EndToEnd program;
    const QDir documents(program.home() + QStringLiteral("/Documents"));
    QVERIFY(documents.mkpath(QStringLiteral(".")));
    const QDir fixtures(QStringLiteral(LORVANE_FIXTURES "/documents"));
    for (const char* name : {"formatting.rtf", "formatting.docx", "formatting.html", "formatting.pdf"})
        QVERIFY(
            QFile::copy(fixtures.filePath(QString::fromLatin1(name)), documents.filePath(QString::fromLatin1(name))));
    QVERIFY(writeFile(documents.filePath(QStringLiteral("notes.txt")),
                      "Plain notes from a text file.\n\nA second paragraph follows.\n"));
    QVERIFY(writeFile(documents.filePath(QStringLiteral("draft.md")),
                      "# A Markdown draft\n\nIts body has *stars* kept as they are.\n"));
    QVERIFY(
        textImage({QStringLiteral("Text in a PNG picture")}).save(documents.filePath(QStringLiteral("picture.png"))));
    QVERIFY(textImage({QStringLiteral("Text in a JPEG photo")})
                .save(documents.filePath(QStringLiteral("photo.jpg")), "JPEG", 95));
    QVERIFY(program.startSignedIn());

    const Query editor{QStringLiteral("Text to review"), QStringLiteral("text")};
    const auto editorText = [&]() -> QString {
        const std::optional<Accessible> element = program.find(editor);
        return element ? element->text : QStringLiteral("(no editor)");
    };
    const auto open = [&](const QString& name) {
        return program.click({QStringLiteral("Open file"), kButton}) && answerFileDialog(program, name);
    };

    struct Case
    {
        QString file;
        QStringList expected;
    };
    const QList<Case> documentsToOpen = {
        {QStringLiteral("notes.txt"),
         {QStringLiteral("Plain notes from a text file."), QStringLiteral("A second paragraph follows.")}},
        {QStringLiteral("draft.md"), {QStringLiteral("A Markdown draft"), QStringLiteral("stars")}},
        {QStringLiteral("formatting.rtf"), {QStringLiteral("Quarterly report"), QStringLiteral("Nested bullet")}},
        {QStringLiteral("formatting.html"), {QStringLiteral("Quarterly report"), QStringLiteral("Nested bullet")}},
        {QStringLiteral("formatting.pdf"), {QStringLiteral("Quarterly report")}},
        {QStringLiteral("formatting.docx"), {QStringLiteral("Quarterly report"), QStringLiteral("Nested bullet")}},
    };
    for (const Case& document : documentsToOpen) {
        QVERIFY2(open(document.file), qPrintable(document.file));
        QVERIFY2(EndToEnd::waitUntil([&] {
                     const QString text = editorText();
                     return std::all_of(document.expected.begin(), document.expected.end(),
                                        [&](const QString& part) { return text.contains(part); });
                 }),
                 qPrintable(document.file + QStringLiteral(": ") + editorText()));
    }
    const QString exported = editorText();

    // Images are read on this computer after the user has seen them.
    for (const auto& [file, line] : {std::pair{QStringLiteral("picture.png"), QStringLiteral("Text in a PNG picture")},
                                     std::pair{QStringLiteral("photo.jpg"), QStringLiteral("Text in a JPEG photo")}}) {
        QVERIFY2(open(file), qPrintable(file));
        QVERIFY2(program.click({QStringLiteral("Recognize"), kButton}), qPrintable(program.describeTree()));
        QVERIFY2(EndToEnd::waitUntil([&] { return editorText().simplified() == line; }),
                 qPrintable(file + QStringLiteral(": ") + editorText()));
    }

    // Back to the rich document, which leaves in both formats.
    QVERIFY(open(QStringLiteral("formatting.docx")));
    QVERIFY(EndToEnd::waitUntil([&] { return editorText() == exported; }));
    for (const auto& [row, file] : {std::pair{QStringLiteral("Word (.docx)"), QStringLiteral("exported.docx")},
                                    std::pair{QStringLiteral("PDF"), QStringLiteral("exported.pdf")}}) {
        QVERIFY(program.click({QStringLiteral("Export"), kButton}));
        QVERIFY2(program.click({row}), qPrintable(program.describeTree()));
        QVERIFY(answerFileDialog(program, file));
        QVERIFY2(program.waitFor({QStringLiteral("Exported."), QStringLiteral("status bar")}),
                 qPrintable(program.describeTree()));
        // Written whole or not at all: the file appears once it is complete.
        QVERIFY(EndToEnd::waitUntil([&] { return QFileInfo(documents.filePath(file)).size() > 0; }));
    }
    // What other programs find in the files: a Word package with the text in its body, and a PDF.
    QVERIFY(zipMember(documents.filePath(QStringLiteral("exported.docx")), "word/document.xml")
                .contains("Quarterly report"));
    QFile pdf(documents.filePath(QStringLiteral("exported.pdf")));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    for (const QString& file : {QStringLiteral("exported.docx"), QStringLiteral("exported.pdf")}) {
        // An empty editor first, so that the exported text is seen to arrive.
        QVERIFY(program.click({QStringLiteral("Clear"), kButton}));
        QVERIFY(EndToEnd::waitUntil([&] { return editorText().isEmpty(); }));
        QVERIFY(open(file));
        QVERIFY2(EndToEnd::waitUntil([&] { return editorText().simplified() == exported.simplified(); }),
                 qPrintable(file + QStringLiteral(": ") + editorText()));
    }

    program.terminate();
    QCOMPARE(program.waitForExit(), 0);
}

// The user picks German in the settings window: the panel and the settings window speak German at once, the
// history and the editor, made earlier in English, speak it when they come back, and so does the next launch.
// Ukrainian follows the same way.
void EndToEndRoadsB::languageSwitch()
{
    EndToEnd program;
    QVERIFY(program.startSignedIn());
    const std::optional<Accessible> settingsTool = program.find({QStringLiteral("Settings"), kButton});
    QVERIFY(settingsTool);
    // Every window exists once in English: the editor shows after sign-in, then the history and the settings.
    QVERIFY(program.find({QStringLiteral("Open file"), kButton}));
    QVERIFY(program.click({QStringLiteral("History"), kButton}));
    QVERIFY2(program.waitFor({QStringLiteral("Search history")}), qPrintable(program.describeTree()));
    QVERIFY(program.clickOn(*settingsTool));

    const auto choose = [&](const QString& menu, const QString& language) {
        return program.click({menu, kButton}) && program.click({language});
    };
    QVERIFY2(choose(QStringLiteral("Interface language"), QStringLiteral("Deutsch")),
             qPrintable(program.describeTree()));

    // The windows on screen: the panel's tools and the settings window, its title included.
    const std::optional<Accessible> einstellungen =
        program.waitFor({QStringLiteral("Einstellungen"), kButton, QStringLiteral("Lorvane")});
    QVERIFY2(einstellungen, qPrintable(program.describeTree()));
    for (const QString& name :
         {QStringLiteral("Lorvane ausblenden"), QStringLiteral("Bereich aufnehmen"), QStringLiteral("Verlauf")})
        QVERIFY2(program.find({name, kButton, QStringLiteral("Lorvane")}), qPrintable(name));
    for (const QString& name :
         {QStringLiteral("Allgemein"), QStringLiteral("Konto"), QStringLiteral("Sprache der Benutzeroberfläche")})
        QVERIFY2(program.find({name, kButton, QStringLiteral("Einstellungen — Lorvane")}),
                 qPrintable(program.describeTree()));
    QVERIFY(program.find({QStringLiteral("Gilt für alle Lorvane-Fenster."), QStringLiteral("label")}));
    QVERIFY(!program.find({QStringLiteral("Settings"), kButton}));
    // The panel's button keeps its place and draws its longer German title in it.
    QCOMPARE(einstellungen->extents, settingsTool->extents);
    QVERIFY2(EndToEnd::waitUntil([&] {
                 const QImage screen = EndToEnd::screenshot();
                 const QRect label = einstellungen->extents.adjusted(einstellungen->extents.width() / 3, 4, -4, -4);
                 return EndToEnd::inkShare(screen, label, EndToEnd::meanColour(screen, label), 60) > 0.03;
             }),
             qPrintable(program.keepScreenshot(QStringLiteral("language-german"))));

    // The windows that come back.
    QVERIFY(program.click({QStringLiteral("Verlauf"), kButton}));
    QVERIFY2(program.waitFor({QStringLiteral("Verlauf durchsuchen")}), qPrintable(program.describeTree()));
    QVERIFY(program.find({QStringLiteral("Gespeicherte Ergebnisse")}));
    QVERIFY(program.click({QStringLiteral("AI Ravizezu"), kButton}));
    QVERIFY2(program.waitFor({QStringLiteral("Datei öffnen"), kButton}), qPrintable(program.describeTree()));
    QVERIFY(program.find({QStringLiteral("Zu prüfender Text"), QStringLiteral("text")}));
    QVERIFY(program.find({QStringLiteral("Text einfügen oder schreiben…"), QStringLiteral("label")}));
    QVERIFY(!program.find({QStringLiteral("Open file"), kButton}));

    // Ukrainian, from the settings window in German.
    QVERIFY(program.click({QStringLiteral("Einstellungen"), kButton}));
    QVERIFY(choose(QStringLiteral("Sprache der Benutzeroberfläche"), QStringLiteral("Українська")));
    QVERIFY2(program.waitFor({QStringLiteral("Налаштування"), kButton, QStringLiteral("Lorvane")}),
             qPrintable(program.describeTree()));
    QVERIFY(program.find({QStringLiteral("Мова інтерфейсу"), kButton}));
    QVERIFY(program.find({QStringLiteral("Історія"), kButton}));

    program.terminate();
    QCOMPARE(program.waitForExit(), 0);
    QCOMPARE(program.preference(QStringLiteral("uiLanguage")).toString(), QStringLiteral("uk"));
    // The next launch speaks Ukrainian from its first window on.
    QVERIFY(program.launch());
    QVERIFY2(program.waitFor({QStringLiteral("Налаштування"), kButton}), qPrintable(program.describeTree()));
    QVERIFY(!program.find({QStringLiteral("Settings"), kButton}));
    program.terminate();
    QCOMPARE(program.waitForExit(), 0);
}

// The user starts a check and hides Lorvane to the tray while it runs: the windows go, the tray icon stays,
// and when the job ends the completion popover hangs from the icon; its button brings the windows back with
// the result. The tray icon's menu shows Lorvane again too.
void EndToEndRoadsB::trayAndCompletionPopover()
{
    EndToEnd program;
    QVERIFY(program.startSignedIn());
    QRect icon;
    QVERIFY2(EndToEnd::waitUntil([&] { return (icon = trayIcon(EndToEnd::screenshot())).width() >= 8; }),
             qPrintable(program.keepScreenshot(QStringLiteral("tray-icon"))));
    const QImage idleIcon = EndToEnd::screenshot().copy(icon);

    const QString text = QStringLiteral("A short note about the weather, typed to see who wrote it.");
    QVERIFY2(program.typeInto({QStringLiteral("Text to review"), QStringLiteral("text")}, text),
             qPrintable(program.describeTree()));
    QVERIFY(program.click({QStringLiteral("Analyze"), kButton}));
    // The job runs for a few polls of the service; Lorvane is hidden meanwhile and only its icon stays.
    QVERIFY(program.click({QStringLiteral("Hide Lorvane"), kButton}));
    QVERIFY(program.waitUntilGone({QStringLiteral("AI Ravizezu"), kButton}));
    QVERIFY(!program.find({QStringLiteral("Text to review"), QStringLiteral("text")}));
    QVERIFY(!trayIcon(EndToEnd::screenshot()).isEmpty());

    // The job ends: the popover hangs under the tray icon, and no window comes forward by itself.
    const std::optional<Accessible> show = program.waitFor({QStringLiteral("Show window"), kButton});
    QVERIFY2(show, qPrintable(program.describeTree()));
    QVERIFY(program.find({QStringLiteral("Text check complete"), kButton}));
    QVERIFY(program.find({QStringLiteral("Dismiss"), kButton}));
    QVERIFY(!program.find({QStringLiteral("AI Ravizezu"), kButton}));
    const std::optional<Accessible> popover = findWhere(program, [&](const Accessible& element) {
        return element.depth == 0 && element.extents.contains(show->extents);
    });
    QVERIFY2(popover, qPrintable(program.describeTree()));
    const QRect frame = popover->extents;
    QVERIFY2(frame.top() >= trayStrip().bottom() && frame.top() < trayStrip().bottom() + 40 &&
                 frame.right() >= icon.left() && frame.left() <= icon.left(),
             qPrintable(QStringLiteral("popover at %1,%2 %3x%4")
                            .arg(frame.x())
                            .arg(frame.y())
                            .arg(frame.width())
                            .arg(frame.height())));
    QVERIFY2(EndToEnd::waitUntil([&] {
                 const QImage screen = EndToEnd::screenshot();
                 // A light card with its dark button, and the icon drawn as finished.
                 return EndToEnd::meanColour(screen, frame.adjusted(4, 4, -4, -frame.height() / 2)).lightness() > 200 &&
                        EndToEnd::meanColour(screen, show->extents).lightness() < 110 && screen.copy(icon) != idleIcon;
             }),
             qPrintable(program.keepScreenshot(QStringLiteral("tray-popover"))));

    // Its button brings back the panel and the editor with the assessment.
    QVERIFY(program.clickOn(*show));
    QVERIFY2(program.waitFor({QStringLiteral("AI Ravizezu"), kButton}), qPrintable(program.describeTree()));
    QVERIFY(program.waitUntilGone({QStringLiteral("Show window"), kButton}));
    const std::optional<Accessible> assessment = waitWhere(
        program, [](const Accessible& element) { return element.name.startsWith(QLatin1String("Likely author: ")); });
    QVERIFY2(assessment, qPrintable(program.describeTree()));
    QCOMPARE(program.find({QStringLiteral("Text to review"), QStringLiteral("text")})->text, text);

    // Hidden once more, Lorvane comes back through the tray icon's menu, whose first item shows it. A pop-up
    // menu is no window of the tree: it is seen on the screen and chosen with the keyboard.
    QVERIFY(program.click({QStringLiteral("Hide Lorvane"), kButton}));
    QVERIFY(program.waitUntilGone({QStringLiteral("AI Ravizezu"), kButton}));
    const QRect menuArea(icon.left() - 150, trayStrip().bottom() + 4, 140, 50);
    const double bareMenuArea = EndToEnd::meanColour(EndToEnd::screenshot(), menuArea).lightness();
    program.clickAt(icon.center());
    QVERIFY2(EndToEnd::waitUntil([&] {
                 return EndToEnd::meanColour(EndToEnd::screenshot(), menuArea).lightness() > bareMenuArea + 100;
             }),
             qPrintable(program.keepScreenshot(QStringLiteral("tray-menu"))));
    program.key(QStringLiteral("Down"));
    program.key(QStringLiteral("Return"));
    QVERIFY2(program.waitFor({QStringLiteral("AI Ravizezu"), kButton}),
             qPrintable(program.keepScreenshot(QStringLiteral("tray-menu-chosen"))));

    program.terminate();
    QCOMPARE(program.waitForExit(), 0);
}

LORVANE_ENDTOEND_ROADS(EndToEndRoadsB)

#include "tst_endtoend_roads_b.moc"
