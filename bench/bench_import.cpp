// Importing files far over the document limit: a 500-page and a 60,000-page PDF and a text of a million
// characters. Each is refused as too long; the import stops reading once the text is surely over the limit,
// so how long the refusal takes no longer grows with the file. Target: each refused in at most 0.2 s.
// Reference in the same run: a plain QTextEdit taking the million-character text.
#include "text/documents/DocumentFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUrl>

#include <algorithm>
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

    bool met = true;
    const auto report = [&](const char* label, double ms) {
        std::printf("%s refused in %.1f ms (target <= 200 ms), %.2f x the reference\n", label, ms, ms / reference);
        met = met && ms <= 200.0;
    };
    report("1,000,000-character text:", refusal(text, kRounds));
    const QByteArray book = pdfOfPages(500);
    report("500-page PDF:", refusal(write(folder, QStringLiteral("book.pdf"), book), kRounds));
    const QByteArray longBook = pdfOfPages(60'000);
    std::printf("60,000-page PDF: %.1f MB\n", static_cast<double>(longBook.size()) / 1e6);
    report("60,000-page PDF:", refusal(write(folder, QStringLiteral("long-book.pdf"), longBook), kRounds));
    return met ? 0 : 2;
}
