// Importing files far over the document limit: a 500-page and a 60,000-page PDF, a text of a million
// characters, files of each text kind at the 20 MB cap and two web pages at the cap. Each is refused as too
// long; the import stops reading once the text is surely over the limit, so how long the refusal takes no
// longer grows with the file. Target: each refused in at most 0.2 s. Then the same files opened through the
// state, as the window opens them: they are read on the import thread, so the window goes on; reported is
// the longest time the event loop did not turn during each import (target: at most one 16 ms frame) and
// when the refusal arrived. Reference in the same run: a plain QTextEdit taking the million-character text.
#include "BenchSupport.h"
#include "platform/Platform.h"
#include "session/state/AppState.h"
#include "text/documents/DocumentFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <vector>

using namespace lorvane;

namespace {

// A PDF of `pages` pages that all draw the same paragraph: one content stream and one font shared by every
// page, so even 60,000 pages make a file of a few megabytes, as a long book's text layer does.
QByteArray pdfOfPages(int pages)
{
    QByteArray pdf("%PDF-1.4\n");
    std::vector<qsizetype> offsets;
    const auto object = [&](const QByteArray& body) {
        offsets.push_back(pdf.size());
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    QByteArray kids;
    for (int page = 0; page < pages; ++page)
        kids += QByteArray::number(5 + page) + " 0 R ";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Count " + QByteArray::number(pages) + " /Kids [" + kids + "] >>");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    QByteArray content("BT /F1 10 Tf 40 800 Td 12 TL\n");
    for (int line = 0; line < 40; ++line)
        content += "(Line " + QByteArray::number(line) + " of a page of a very long book, with some words.) '\n";
    content += "ET";
    object("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    for (int page = 0; page < pages; ++page)
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> "
               "/Contents 4 0 R >>");
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QString write(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::exit(1);
    return path;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

/// The processor time the calling thread has used, in nanoseconds: unlike the wall clock, it does not grow
/// while the thread waits for a core on a busy machine.
qint64 threadTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

/// What an import through the state looked like from the event loop.
struct Opening
{
    /// From the call until the refusal was shown.
    double refusedMs = 0;
    /// The most processor time the GUI thread spent between two turns of the event loop meanwhile, the call
    /// itself included: how long the window could not answer, on a machine with a core to spare.
    double longestStallMs = 0;
};

// Opens the file as the window does and runs the event loop until the refusal is shown, with a timer of its
// own turning every millisecond to see how long the loop is held up.
Opening open(AppState& state, const QString& path)
{
    state.setError(std::nullopt);
    Opening opening;
    qint64 lastTurn = 0;
    const auto turn = [&] {
        const qint64 now = threadTime();
        opening.longestStallMs = std::max(opening.longestStallMs, static_cast<double>(now - lastTurn) / 1e6);
        lastTurn = now;
    };
    QTimer turns;
    turns.setTimerType(Qt::PreciseTimer);
    turns.setInterval(1);
    QObject::connect(&turns, &QTimer::timeout, &turns, turn);
    QEventLoop loop;
    QObject::connect(&state, &AppState::errorChanged, &loop, [&] {
        if (state.error())
            loop.quit();
    });
    turns.start();
    QElapsedTimer clock;
    clock.start();
    lastTurn = threadTime();
    state.importFile(QUrl::fromLocalFile(path));
    turn();
    if (!state.error())
        loop.exec();
    turn();
    opening.refusedMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (state.error() != DocumentFileError(DocumentFileError::Kind::tooLong).message()) {
        std::printf("%s: %s\n", qPrintable(path), qPrintable(state.error().value_or(QStringLiteral("taken"))));
        std::exit(1);
    }
    return opening;
}

// The median time of `rounds` imports of the file, which must be refused as too long.
double refusal(const QString& path, int rounds)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        try {
            DocumentFile::read(QUrl::fromLocalFile(path));
            std::printf("%s was not refused\n", qPrintable(path));
            std::exit(1);
        } catch (const DocumentFileError& error) {
            if (error.kind() != DocumentFileError::Kind::tooLong) {
                std::printf("%s: %s\n", qPrintable(path), error.what());
                std::exit(1);
            }
        }
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QTemporaryDir folder;
    constexpr int kRounds = 5;

    QByteArray words;
    while (words.size() < 1'000'000)
        words += "Common words of ordinary prose, about five letters on average. ";
    words.truncate(1'000'000);
    const QString text = write(folder, QStringLiteral("million.txt"), words);

    std::vector<double> plain;
    for (int round = 0; round < kRounds; ++round) {
        QTextEdit edit;
        QElapsedTimer timer;
        timer.start();
        edit.setPlainText(QString::fromUtf8(words));
        plain.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    const double reference = median(plain);
    std::printf("reference: a plain QTextEdit takes 1,000,000 characters in %.1f ms\n", reference);

    // Files at the size cap, one of each kind that holds text as it is, in paragraphs of about 600 characters.
    const QByteArray paragraph = words.left(600);
    const auto capped = [&paragraph](const QByteArray& head, const QByteArray& between, const QByteArray& tail) {
        QByteArray bytes = head;
        while (bytes.size() + paragraph.size() + between.size() + tail.size() <= DocumentFile::kMaxBytes)
            bytes += paragraph + between;
        return bytes + tail;
    };
    const QString cappedText = write(folder, QStringLiteral("cap.txt"), capped({}, "\n\n", {}));
    const QString cappedRtf = write(folder, QStringLiteral("cap.rtf"),
                                    capped("{\\rtf1\\ansi\\deff0 {\\fonttbl {\\f0 Helvetica;}}\\f0 ", "\\par\n", "}"));
    const QString cappedHtml = write(folder, QStringLiteral("cap.html"),
                                     capped("<!DOCTYPE html><html><body><p>", "</p>\n<p>", "</p></body></html>"));
    // A web page at the cap: a head with a style sheet and a script, then paragraphs between comments, scripts
    // and references. And one whose text only starts after 15 MB of an inline script.
    const QByteArray pageHead = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>A long page</title><style>" +
                                QByteArray("p.text { margin: 0 0 1em 0; color: #333; }\n").repeated(2000) +
                                "</style><script>" + QByteArray("var data = ['<p>', '</p>'];\n").repeated(2000) +
                                "</script></head><body><!-- navigation --><nav><a href=\"https://example.org/\">Home"
                                "</a></nav><p class=\"text\">";
    const QString cappedPage = write(
        folder, QStringLiteral("page.html"),
        capped(pageHead, "</p>\n<!-- between paragraphs --><script>track('<p>');</script>\n<p class=\"text\">&ldquo;",
               "</p></body></html>"));
    const QString latePage =
        write(folder, QStringLiteral("late.html"),
              capped("<html><body><script>var image = '" + QByteArray(15'000'000, 'A') + "';</script><p>", "</p>\n<p>",
                     "</p></body></html>"));

    const QByteArray book = pdfOfPages(500);
    const QString bookPath = write(folder, QStringLiteral("book.pdf"), book);
    const QByteArray longBook = pdfOfPages(60'000);
    std::printf("60,000-page PDF: %.1f MB\n", static_cast<double>(longBook.size()) / 1e6);
    const QString longBookPath = write(folder, QStringLiteral("long-book.pdf"), longBook);

    const std::vector<std::pair<const char*, QString>> files = {
        {"1,000,000-character text:", text}, {"20 MB text:", cappedText},     {"20 MB RTF:", cappedRtf},
        {"20 MB HTML:", cappedHtml},         {"20 MB web page:", cappedPage}, {"500-page PDF:", bookPath},
        {"60,000-page PDF:", longBookPath},
    };

    bool met = true;
    for (const auto& [label, path] : files) {
        const double ms = refusal(path, kRounds);
        std::printf("%s refused in %.1f ms (target <= 200 ms), %.2f x the reference\n", label, ms, ms / reference);
        met = met && ms <= 200.0;
    }
    // A page shows its text only once what comes before is decoded: the time grows with where the text starts.
    const double late = refusal(latePage, kRounds);
    std::printf("20 MB HTML whose text starts after 15 MB of script: refused in %.1f ms (no target), %.2f x the "
                "reference\n",
                late, late / reference);

    // The same files opened through the state, as the window opens them.
    Platform platform;
    platform.secretStore = std::make_shared<bench::NoSecrets>();
    Platform::install(platform);
    {
        AppState state(false, false);
        Account account;
        account.id = QStringLiteral("bench");
        state.setAccount(account);
        for (const auto& [label, path] : files) {
            std::vector<double> refused;
            std::vector<double> stalls;
            for (int round = 0; round < kRounds; ++round) {
                const Opening opening = open(state, path);
                refused.push_back(opening.refusedMs);
                stalls.push_back(opening.longestStallMs);
            }
            const double stall = *std::max_element(stalls.begin(), stalls.end());
            std::printf("opened %s refusal shown after %.1f ms; the GUI thread busy at most %.1f ms between two "
                        "turns of the event loop (target <= 16 ms)\n",
                        label, median(refused), stall);
            met = met && stall <= 16.0;
        }
    }
    Platform::install({});
    return met ? 0 : 2;
}
