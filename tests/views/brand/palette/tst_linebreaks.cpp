// Wrapped labels never leave one word alone on their last line: the last two words are bound together where
// they fit a line, and left free where binding them would stop the text from wrapping at all.
#include "views/brand/palette/Brand.h"
#include "views/brand/palette/LineBreaks.h"
#include "support/TestMain.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QtTest>

using namespace lorvane;

namespace {

constexpr QChar kNoBreak(0x00A0);

QFont labelFont()
{
    return Brand::font(13, QFont::Normal);
}

/// The lines the text takes at this width, as a wrapped label lays them out.
QStringList wrapped(const QString& text, qreal width)
{
    QTextLayout layout(text, labelFont());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

} // namespace

class LineBreaksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bindsTheLastTwoWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<QString>("shown");
        const QString nb(kNoBreak);
        QTest::newRow("sentence") << "Select text, then press the shortcut to check it." << 400.0
                                  << "Select text, then press the shortcut to check" + nb + "it.";
        QTest::newRow("three words") << "Use my style" << 400.0 << "Use my" + nb + "style";
        QTest::newRow("trailing space kept") << "Kept on this computer " << 400.0 << "Kept on this" + nb + "computer ";
        QTest::newRow("last paragraph only")
            << "First line here\nsecond line there" << 400.0 << "First line here\nsecond line" + nb + "there";
        // Two words bound together could not wrap at all.
        QTest::newRow("two words") << "Sign out" << 400.0 << "Sign out";
        QTest::newRow("one word") << "Einstellungen" << 400.0 << "Einstellungen";
        QTest::newRow("two words after a line break")
            << "One two three\nfour five" << 400.0 << "One two three\nfour five";
        // Bound together they would run past the line.
        QTest::newRow("pair wider than the line")
            << "Ein Datenschutzeinstellungsdialog öffnet" << 60.0 << "Ein Datenschutzeinstellungsdialog öffnet";
        QTest::newRow("empty") << "" << 400.0 << "";
    }

    void bindsTheLastTwoWords()
    {
        QFETCH(QString, text);
        QFETCH(qreal, width);
        QFETCH(QString, shown);
        QCOMPARE(LineBreaks::keepLastWordsTogether(text, QFontMetricsF(labelFont()), width), shown);
    }

    // The width at which the plain text leaves its last word alone: the bound text ends in two words there,
    // in as many lines.
    void wrappedTextEndsInTwoWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("en") << "An estimate from the style of the text, not proof of authorship.";
        QTest::newRow("de") << "Melden Sie sich mit Ihrem Lorvane-Konto an, um Ihren gemeinsamen Tarif und Ihr "
                               "Kontingent zu nutzen.";
        QTest::newRow("uk") << "Використовувати мій стиль";
    }

    void wrappedTextEndsInTwoWords()
    {
        QFETCH(QString, text);
        const QFontMetricsF metrics(labelFont());
        const QString lastWord = text.section(QLatin1Char(' '), -1);
        // Narrow the line until the last word stands alone.
        qreal width = metrics.horizontalAdvance(text);
        while (width > 1 && wrapped(text, width).last() != lastWord)
            width -= 1;
        QVERIFY2(width > 1, "no width leaves the last word alone");
        const QStringList plain = wrapped(text, width);
        const QStringList bound = wrapped(LineBreaks::keepLastWordsTogether(text, metrics, width), width);
        QCOMPARE(bound.size(), plain.size());
        QVERIFY2(bound.last().contains(kNoBreak), qPrintable(bound.join(QLatin1Char('|'))));
    }
};

LORVANE_TEST_MAIN(LineBreaksTest)
#include "tst_linebreaks.moc"
