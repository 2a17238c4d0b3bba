// The PDF reader and the PDF library under it are loaded when a PDF is first imported, not with the program:
// linked in, they cost every launch over a megabyte whether or not a PDF is ever opened.
#include "text/documents/DocumentFile.h"
#include "support/TestMain.h"
#include "support/LoadedLibraries.h"

#include <QFile>
#include <QGuiApplication>
#include <QtTest>

using namespace lorvane;

namespace {

using test::mapped;

QByteArray fixture(const QString& path)
{
    QFile file(QStringLiteral(LORVANE_FIXTURES "/") + path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(path));
    return file.readAll();
}

} // namespace

class TestPdfReaderLoading : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readerLoadsOnFirstPdfImport()
    {
        // Other documents are read without it.
        const ImportedFile html =
            DocumentFile::read(QByteArrayLiteral("<p>Loaded when needed</p>"), QStringLiteral("html"));
        QCOMPARE(html.document().text(), QStringLiteral("Loaded when needed"));
        QVERIFY(!mapped("libQt6Pdf"));
        QVERIFY(!mapped("liblorvane_pdfreader"));

        const ImportedFile pdf =
            DocumentFile::read(fixture(QStringLiteral("producers/office.pdf")), QStringLiteral("pdf"));
        QVERIFY(pdf.document().text().contains(
            QStringLiteral("Plain text with bold, italic, underlined and struck words.")));
        QVERIFY(mapped("liblorvane_pdfreader"));
        QVERIFY(mapped("libQt6Pdf"));

        // A damaged PDF is refused as unreadable by the loaded reader, as before.
        try {
            DocumentFile::read(QByteArrayLiteral("%PDF-1.7\nnot really"), QStringLiteral("pdf"));
            QFAIL("a damaged PDF was read");
        } catch (const DocumentFileError& error) {
            QCOMPARE(error.kind(), DocumentFileError::Kind::unreadable);
        }
    }
};

LORVANE_TEST_MAIN(TestPdfReaderLoading)
#include "tst_pdfreaderloading.moc"
