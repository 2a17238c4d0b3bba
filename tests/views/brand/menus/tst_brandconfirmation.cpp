// The confirmation popover: Escape and a click outside cancel and never confirm, each button reports its
// choice once and leaves the closing to the caller, a long question wraps within the fixed width, and the
// English keys the caller passes appear translated.
#include "views/brand/menus/BrandConfirmation.h"
#include "views/brand/menus/BrandPopup.h"
#include "support/TestMain.h"

#include "core/Preferences.h"
#include "views/brand/controls/BrandLabel.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace lorvane;

namespace {

// Both texts serve as translation keys: the popover looks them up, so in English they appear
// unchanged and in Ukrainian they are replaced.
const QString kMessage = QStringLiteral("Delete this style guide and its evidence excerpts?");
const QString kConfirm = QStringLiteral("Delete this style");

} // namespace

class TestBrandConfirmation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The preferences go to a file in a temporary directory, so switching the language here
        // leaves the user's own settings untouched.
        QVERIFY(m_home.isValid());
        Preferences::useFile(m_home.filePath(QStringLiteral("preferences.ini")));
    }

    void init()
    {
        // Set again before each test, because a failed check returns at once and could leave
        // Ukrainian active for the next test.
        Preferences::setUiLanguage(QStringLiteral("en"));
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 300);
        // The window owns the anchor as its child. The anchor pointer is therefore valid from
        // init() until cleanup() resets the window, and the next init() replaces it.
        m_anchor = new QPushButton(QStringLiteral("Delete this style"), m_window.get());
        m_anchor->move(100, 20);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup() { m_window.reset(); }

    void escapeCancels_data()
    {
        // Holds the object name of the button to focus; an empty string sends Escape to the
        // popover itself.
        QTest::addColumn<QString>("focus");
        QTest::newRow("on the popover") << QString();
        QTest::newRow("on Cancel") << QStringLiteral("confirmationCancel");
        QTest::newRow("on the confirming button") << QStringLiteral("confirmationConfirm");
    }

    void escapeCancels()
    {
        QFETCH(QString, focus);
        BrandPopup* popup = BrandConfirmation::popover(m_anchor, kMessage, kConfirm);
        auto* confirmation = qobject_cast<BrandConfirmation*>(popup->content());
        QVERIFY(confirmation);
        // Both spies are attached before the popover opens, so a signal sent during opening would
        // be counted too.
        QSignalSpy cancelled(confirmation, &BrandConfirmation::cancelled);
        QSignalSpy confirmed(confirmation, &BrandConfirmation::confirmed);
        popup->open();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QWidget* target = popup;
        if (!focus.isEmpty()) {
            target = popup->findChild<QPushButton*>(focus);
            // Stops the test if no button has that name, before the null pointer is used.
            QVERIFY(target);
            target->setFocus();
        }
        QTest::keyClick(target, Qt::Key_Escape);
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(confirmed.count(), 0);
        // Return on the confirming button does not confirm either: only a click does.
        QTest::keyClick(confirmation->confirmButton(), Qt::Key_Return);
        QCOMPARE(confirmed.count(), 0);
    }

    void buttonsOnlyReport()
    {
        BrandPopup* popup = BrandConfirmation::popover(m_anchor, kMessage, kConfirm);
        auto* confirmation = qobject_cast<BrandConfirmation*>(popup->content());
        QSignalSpy cancelled(confirmation, &BrandConfirmation::cancelled);
        QSignalSpy confirmed(confirmation, &BrandConfirmation::confirmed);
        QSignalSpy closed(popup, &BrandPopup::closed);
        popup->open();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        // Two clicks must give two signals: after the first, the popover is still open and the
        // button still enabled, so the caller decides what a repeated click means.
        QTest::mouseClick(confirmation->confirmButton(), Qt::LeftButton);
        QTest::mouseClick(confirmation->confirmButton(), Qt::LeftButton);
        QCOMPARE(confirmed.count(), 2);
        QTest::mouseClick(confirmation->cancelButton(), Qt::LeftButton);
        QCOMPARE(cancelled.count(), 1);
        // Even after both buttons have reported, the popover stays visible and has not sent
        // closed.
        QVERIFY(popup->isVisible());
        QCOMPARE(closed.count(), 0);
        QVERIFY(confirmation->confirmButton()->isEnabled());
    }

    void clickOutsideCloses()
    {
        BrandPopup* popup = BrandConfirmation::popover(m_anchor, kMessage, kConfirm);
        auto* confirmation = qobject_cast<BrandConfirmation*>(popup->content());
        QSignalSpy confirmed(confirmation, &BrandConfirmation::confirmed);
        QSignalSpy closed(popup, &BrandPopup::closed);
        popup->open();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        // The position is relative to the popover, so (-20, -20) lies above and to the left of its
        // top left corner, outside it.
        QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(-20, -20));
        // Waits for the closing, and expects exactly one closed signal.
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(confirmed.count(), 0);
    }

    void longQuestionWraps()
    {
        // Six copies of the question, each followed by a space; trimming removes the last one.
        const QString longMessage = QString(kMessage + QLatin1Char(' ')).repeated(6).trimmed();
        BrandConfirmation shortOne(kMessage, kConfirm);
        BrandConfirmation longOne(longMessage, kConfirm);
        shortOne.adjustSize();
        longOne.adjustSize();
        QCOMPARE(longOne.width(), BrandConfirmation::kWidth);
        // The extra text must add more than two lines' height. A question cut to one line, or a
        // box of fixed height, would fail here.
        QVERIFY(longOne.height() > shortOne.height() + 2 * QFontMetrics(longOne.font()).height());
        auto* message = longOne.findChild<BrandLabel*>(QStringLiteral("confirmationMessage"));
        QVERIFY(message);
        QVERIFY(message->width() <= BrandConfirmation::kWidth - 2 * BrandConfirmation::kPadding);
        // Every line of the question fits the label's height.
        const QRect needed = message->fontMetrics().boundingRect(QRect(0, 0, message->width(), 10000), Qt::TextWordWrap,
                                                                 message->text());
        // The rectangle measured against is 10000 high, so just the label's width decides where
        // the text breaks, and the result is the height the wrapped text really needs. On failure
        // the label's actual height is printed.
        QVERIFY2(message->height() >= needed.height(), qPrintable(QString::number(message->height())));
    }

    void keysAppearTranslated()
    {
        Preferences::setUiLanguage(QStringLiteral("uk"));
        BrandConfirmation confirmation(kMessage, kConfirm);
        auto* message = confirmation.findChild<BrandLabel*>(QStringLiteral("confirmationMessage"));
        QCOMPARE(message->text(), QStringLiteral("Видалити цей посібник зі стилю та уривки, на яких він ґрунтується?"));
        QCOMPARE(confirmation.confirmButton()->text(), QStringLiteral("Видалити цей стиль"));
        // Checks just that the caption is no longer English, without fixing the Ukrainian word.
        QVERIFY(confirmation.cancelButton()->text() != QStringLiteral("Cancel"));
        // A later change of language follows at once.
        Preferences::setUiLanguage(QStringLiteral("en"));
        QEvent change(QEvent::LanguageChange);
        // sendEvent() returns after the widget has handled the event, so the new text can be
        // compared on the next line.
        QCoreApplication::sendEvent(&confirmation, &change);
        QCOMPARE(confirmation.confirmButton()->text(), kConfirm);
    }

private:
    // A member, so the directory outlives the single tests and is removed with the test object.
    QTemporaryDir m_home;
    std::unique_ptr<QWidget> m_window;
    QPushButton* m_anchor = nullptr;
};

LORVANE_TEST_MAIN(TestBrandConfirmation)
#include "tst_brandconfirmation.moc"
