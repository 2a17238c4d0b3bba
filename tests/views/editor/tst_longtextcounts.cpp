// Editing a long text in the editor screen as the program builds it: after each kind of edit (typing, a new
// paragraph, deleting back and forward, a paste, undo, redo, typing over a selection) the text is exactly what
// the edit makes of it, and the word count, the character count the length limit reads and the length notice
// are those of the whole text counted afresh, on screen as soon as the edit is done.
#include "views/brand/controls/BrandLabel.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/editor/DocumentEditorRules.h"
#include "views/editor/EditorColumn.h"
#include "views/editor/EditorScreen.h"

#include "core/Localization.h"
#include "core/Preferences.h"
#include "core/document/RichDocument.h"
#include "core/document/Unicode.h"
#include "core/document/WordCount.h"
#include "session/service/APIClient.h"
#include "session/state/AppState.h"
#include "session/state/StateTexts.h"
#include "text/RichBridge.h"
#include "text/editor/DocumentTextView.h"
#include "text/editor/EditorHistory.h"
#include "views/Motion.h"

#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/TestPlatform.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace lorvane;

namespace {

/// Numbered paragraphs of plain words, `characters` characters in all (the paragraph separators not counted).
QString paragraphsOfCharacters(int characters)
{
    QString text;
    int counted = 0;
    for (int i = 0; counted < characters; ++i) {
        QString paragraph =
            QStringLiteral("Paragraph %1 holds a few plain words to count.").arg(i, 5, 10, QLatin1Char('0'));
        paragraph.truncate(std::min<qsizetype>(paragraph.size(), characters - counted));
        // Cut short, a paragraph ends in a letter all the same.
        if (paragraph.endsWith(QLatin1Char(' ')))
            paragraph.back() = QLatin1Char('x');
        counted += int(paragraph.size());
        if (!text.isEmpty())
            text.append(QLatin1Char('\n'));
        text.append(paragraph);
    }
    return text;
}

/// `paragraphs` paragraphs of ten words each.
QString paragraphsOfTenWords(int paragraphs)
{
    QStringList text;
    for (int i = 0; i < paragraphs; ++i)
        text << QStringLiteral("Paragraph %1 holds nine more plain words to count here.")
                    .arg(i, 5, 10, QLatin1Char('0'));
    return text.join(QLatin1Char('\n'));
}

struct FreshCounts
{
    qint64 words = 0;
    qint64 characters = 0;
};

} // namespace

class LongTextCountsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<APIClient> m_client;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<EditorScreen> m_screen;

    /// The counts of the whole text as a fresh conversion gives them, not as they were kept through the edits.
    FreshCounts countedAfresh(ToolMode mode) const
    {
        const QTextDocument& text = m_state->input();
        const QString plain = RichBridge::document(text).text();
        return {mode == ToolMode::zezurezez ? WordCount::zezurezez(plain) : WordCount::ravizezu(plain),
                qint64(Unicode::characterCount(text.toPlainText()) - (text.blockCount() - 1))};
    }

    /// What the length notice says of those counts.
    std::optional<QString> noticeFor(ToolMode mode, FreshCounts counts) const
    {
        if (counts.characters > DocumentLimits::characters)
            return StateTexts::kTextTooLong;
        if (mode == ToolMode::zezurezez && counts.words > ZezurezezLimits::maximum(m_state->language()))
            return StateTexts::kZezurezezLimits;
        return std::nullopt;
    }

    QAbstractButton* button(const QString& name) const { return m_screen->findChild<QAbstractButton*>(name); }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        Preferences::useFile(m_home->filePath(QStringLiteral("preferences.ini")));
        Preferences::setUiLanguage(QStringLiteral("en"));
        Platform::install(testPlatform());
        Motion::setSystemReduced(true);
        m_client = std::make_unique<APIClient>(QUrl(QStringLiteral("http://127.0.0.1:9")));
        m_state = std::make_unique<AppState>(false, false, m_client.get());
        m_state->setAccount(test::accountOf(QStringLiteral("a")));
        Brand::setApplicationScheme(ColorScheme::light);
    }

    void cleanup()
    {
        m_screen.reset();
        m_state.reset();
        m_client.reset();
        Motion::setSystemReduced(false);
        Platform::install({});
        Preferences::useFile({});
        m_home.reset();
    }

    void countsFollowEveryEdit_data()
    {
        QTest::addColumn<ToolMode>("mode");
        QTest::addColumn<QString>("text");

        // Exactly at the limit: a new paragraph adds no character, one more letter is over it.
        QTest::newRow("at the length limit")
            << ToolMode::ravizezu << paragraphsOfCharacters(int(DocumentLimits::characters));
        QTest::newRow("at the word limit") << ToolMode::zezurezez << paragraphsOfTenWords(200);
        QTest::newRow("200,000 characters") << ToolMode::ravizezu << paragraphsOfCharacters(200000);
    }

    void countsFollowEveryEdit()
    {
        QFETCH(ToolMode, mode);
        QFETCH(QString, text);

        m_state->choose(mode);
        m_state->setLanguage(QStringLiteral("en"));
        m_state->setInput(RichDocument::fromText(text));
        m_screen.reset(EditorColumn::editorScreen(*m_state));
        m_screen->resize(700, 800);
        m_screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_screen.get()));
        DocumentTextView* view = m_state->editorHistory().textView();
        auto* count = m_screen->findChild<BrandLabel*>(QStringLiteral("wordCountLabel"));
        auto* notice = m_screen->findChild<BrandLabel*>(QStringLiteral("lengthNotice"));
        QVERIFY(view && count && notice);
        view->setFocus();

        // Inside a word of a paragraph in the middle.
        const int caret = view->document()->findBlockByNumber(view->document()->blockCount() / 2).position() + 3;
        QTextCursor cursor(view->document());
        cursor.setPosition(caret);
        view->setTextCursor(cursor);
        const QString pasted = QStringLiteral("cafe\u0301 one\ntwo three");

        QString expected = view->toPlainText();
        QCOMPARE(expected, text);
        QString beforePaste;
        QString afterPaste;
        const auto keys = [view](Qt::Key key, int times = 1, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            for (int i = 0; i < times; ++i)
                QTest::keyClick(view, key, modifiers);
        };
        const auto click = [this](const QString& name) {
            QAbstractButton* step = button(name);
            QTRY_VERIFY(step->isEnabled());
            QTest::mouseClick(step, Qt::LeftButton);
        };
        struct Edit
        {
            const char* name;
            std::function<void()> make;
            std::function<void()> expect;
        };
        const std::vector<Edit> edits{
            {"new paragraph", [&] { keys(Qt::Key_Return); }, [&] { expected.insert(caret, QLatin1Char('\n')); }},
            {"typing", [&] { QTest::keyClicks(view, QStringLiteral("a")); },
             [&] { expected.insert(caret + 1, QLatin1Char('a')); }},
            {"backspace", [&] { keys(Qt::Key_Backspace); }, [&] { expected.remove(caret + 1, 1); }},
            {"backspace joining the paragraphs", [&] { keys(Qt::Key_Backspace); }, [&] { expected.remove(caret, 1); }},
            {"delete forward", [&] { keys(Qt::Key_Delete, 3); }, [&] { expected.remove(caret, 3); }},
            {"paste",
             [&] {
                 beforePaste = expected;
                 QGuiApplication::clipboard()->setText(pasted);
                 keys(Qt::Key_V, 1, Qt::ControlModifier);
             },
             [&] {
                 expected.insert(caret, pasted);
                 afterPaste = expected;
             }},
            {"undo", [&] { click(QStringLiteral("undoButton")); }, [&] { expected = beforePaste; }},
            {"redo", [&] { click(QStringLiteral("redoButton")); }, [&] { expected = afterPaste; }},
            {"typing over a selection",
             [&] {
                 QTextCursor selection(view->document());
                 selection.setPosition(caret);
                 selection.setPosition(caret + 20, QTextCursor::KeepAnchor);
                 view->setTextCursor(selection);
                 QTest::keyClicks(view, QStringLiteral("z"));
             },
             [&] { expected.replace(caret, 20, QStringLiteral("z")); }},
        };

        bool crossed = false;
        const std::optional<QString> noticeBefore = noticeFor(mode, countedAfresh(mode));
        for (const Edit& edit : edits) {
            edit.make();
            edit.expect();
            QVERIFY2(view->toPlainText() == expected, edit.name);
            const FreshCounts counts = countedAfresh(mode);
            const std::optional<QString> shouldSay = noticeFor(mode, counts);
            crossed = crossed || shouldSay != noticeBefore;
            // On screen once the edit is done, and not one edit behind.
            const QString shown = QLatin1String(edit.name) + QStringLiteral(": %1 in %2; notice %3: \"%4\"");
            const auto onScreen = [&] {
                return shown.arg(count->text(), count->colour().name(), notice->isVisible() ? "shown" : "hidden",
                                 notice->text());
            };
            const QString expectedOnScreen =
                shown.arg(DocumentEditorRules::wordCountText(counts.words),
                          (shouldSay ? Brand::red(ColorScheme::light) : Brand::grey(0.38)).name(),
                          shouldSay ? "shown" : "hidden", shouldSay ? lorvane::tr(*shouldSay) : QString());
            QTRY_COMPARE(onScreen(), expectedOnScreen);
            QVERIFY2(m_state->wordCount() == counts.words, edit.name);
            QVERIFY2(m_state->lengthNotice() == shouldSay, edit.name);
        }
        // The edits at a limit take the text over it and back.
        QCOMPARE(crossed, text.size() < 100000);
    }
};

LORVANE_TEST_MAIN(LongTextCountsTest)
#include "tst_longtextcounts.moc"
