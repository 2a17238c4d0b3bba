// The house alert: readable in both schemes, the cancelling answer the default, the destructive one marked and
// taken only by a click, and long translated labels kept whole.
#include "views/brand/controls/BrandAlert.h"

#include "core/Localization.h"
#include "core/Preferences.h"
#include "views/brand/controls/BrandActionStyle.h"
#include "views/brand/controls/BrandLabel.h"
#include "views/brand/palette/ColourPairs.h"
#include "support/BrandMetaTypes.h"
#include "support/TestMain.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace lorvane::alerttest {

namespace {

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted by how
// bright it looks to the eye. Black gives 0 and white gives 1. Alpha plays no part, so this suits
// opaque colours.
double alertLuminance(const QColor& colour)
{
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

// The WCAG contrast ratio, the same whichever colour comes first. Equal colours give 1; black on
// white gives (1 + 0.05) / (0 + 0.05) = 21.
double alertContrast(const QColor& a, const QColor& b)
{
    const double la = alertLuminance(a);
    const double lb = alertLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/// The colour most of a rendered area shows.
QColor commonest(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb best = 0;
    // Starts below any real count so that the first entry is taken. On a tie the entry met first
    // in the hash's order stays, and an image without pixels gives black.
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return QColor::fromRgb(best);
}

// Returns an alert without a parent, so the caller owns it; the tests put it straight into a
// unique_ptr. The cancelling label comes before the confirming one.
BrandAlert* stopAlert()
{
    return new BrandAlert(QStringLiteral("Stop the current process?"),
                          QStringLiteral("Your text will stay in the editor. This process will be cancelled."),
                          QStringLiteral("Keep working"), QStringLiteral("Stop process"));
}

} // namespace

} // namespace lorvane::alerttest

class BrandAlertTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        using namespace lorvane;
        using namespace lorvane::alerttest;
        // Preferences go to a file in a temporary folder before any test runs, so the language
        // changes below do not reach the user's own settings.
        QVERIFY(m_home.isValid());
        Preferences::useFile(m_home.filePath(QStringLiteral("preferences.ini")));
    }

    // Qt Test calls this after each test row, failed ones included, so a language set by the long
    // label test does not leak into the next row.
    void cleanup() { lorvane::Preferences::setUiLanguage(QStringLiteral("en")); }

    void readableInBothSchemes_data()
    {
        using namespace lorvane;
        using namespace lorvane::alerttest;
        QTest::addColumn<ColorScheme>("scheme");
        QTest::newRow("light") << ColorScheme::light;
        QTest::newRow("dark") << ColorScheme::dark;
    }

    void readableInBothSchemes()
    {
        using namespace lorvane;
        using namespace lorvane::alerttest;
        QFETCH(ColorScheme, scheme);
        std::unique_ptr<BrandAlert> alert(stopAlert());
        Brand::pinScheme(alert.get(), scheme);
        alert->adjustSize();
        // Grabbing renders the alert without showing it, which is why it has to be given its size
        // first.
        const QImage drawn = alert->grab().toImage();
        // The ground is read from the picture instead of the palette, so the check covers what is
        // really painted. It relies on the card covering more pixels of one colour than text and
        // buttons do.
        const QColor ground = commonest(drawn);
        QCOMPARE(ground.rgb(), Brand::cardFill(scheme).rgb());
        for (const char* name : {"alertTitle", "alertMessage"}) {
            auto* label = alert->findChild<BrandLabel*>(QLatin1String(name));
            QVERIFY(label);
            // 4.5 is the WCAG AA minimum for text of normal size. The label's name is the failure
            // message, as both labels share this line.
            QVERIFY2(alertContrast(label->colour(), ground) >= 4.5, name);
        }
        // The destructive answer is marked in the scheme's red, which reads on the button's fill.
        QVERIFY(alert->confirmButton()->destructive());
        QVERIFY(!alert->cancelButton()->destructive());
        // Compares palette colours, not pixels: the first false asks for the secondary role, the
        // last for the unpressed state.
        QVERIFY(alertContrast(Brand::red(scheme), BrandActionStyle::colours(false, scheme, false).fill) >= 4.5);
    }

    void keysNeverConfirm_data()
    {
        using namespace lorvane;
        using namespace lorvane::alerttest;
        QTest::addColumn<int>("key");
        QTest::newRow("escape") << int(Qt::Key_Escape);
        QTest::newRow("return") << int(Qt::Key_Return);
    }

    void keysNeverConfirm()
    {
        using namespace lorvane;
        using namespace lorvane::alerttest;
        QFETCH(int, key);
        std::unique_ptr<BrandAlert> alert(stopAlert());
        // The spy is attached before the key is sent, so the one finish is counted even if the
        // dialog closes at once.
        QSignalSpy finished(alert.get(), &QDialog::finished);
        alert->show();
        QVERIFY(QTest::qWaitForWindowExposed(alert.get()));
        // Return presses a dialog's default button, so this is what makes that key cancel. Escape
        // rejects a QDialog without going through a button.
        QVERIFY(alert->cancelButton()->isDefault());
        QTest::keyClick(alert.get(), Qt::Key(key));
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!alert->confirmed());
        QCOMPARE(alert->result(), int(QDialog::Rejected));
    }

    void clickAnswers_data()
    {
        using namespace lorvane;
        using namespace lorvane::alerttest;
        QTest::addColumn<bool>("confirm");
        QTest::newRow("cancel") << false;
        QTest::newRow("confirm") << true;
    }

    void clickAnswers()
    {
        using namespace lorvane;
        using namespace lorvane::alerttest;
        QFETCH(bool, confirm);
        std::unique_ptr<BrandAlert> alert(stopAlert());
        alert->show();
        QVERIFY(QTest::qWaitForWindowExposed(alert.get()));
        QPushButton* button = confirm ? alert->confirmButton() : alert->cancelButton();
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(!alert->isVisible());
        QCOMPARE(alert->confirmed(), confirm);
        // The alert must also remember which button was pressed, not only whether the answer was a
        // yes.
        QCOMPARE(alert->clickedButton(), button);
    }

    void longLabelsStayWhole_data()
    {
        using namespace lorvane;
        using namespace lorvane::alerttest;
        QTest::addColumn<QString>("language");
        for (const char* language : {"en", "de", "uk", "pl"})
            QTest::newRow(language) << QString::fromLatin1(language);
    }

    void longLabelsStayWhole()
    {
        using namespace lorvane;
        using namespace lorvane::alerttest;
        QFETCH(QString, language);
        Preferences::setUiLanguage(language);
        BrandAlert alert(QStringLiteral("Clear saved drafts and history?"),
                         QStringLiteral("This removes this account\u2019s drafts and history from this Mac. Your "
                                        "website history stays available."),
                         QStringLiteral("Cancel"), QStringLiteral("Clear saved drafts and history"));
        // The constructor was given the English text, so the alert does the translating itself, in
        // the language set just before it was built.
        QCOMPARE(alert.confirmButton()->text(), lorvane::tr(QStringLiteral("Clear saved drafts and history")));
        alert.show();
        QVERIFY(QTest::qWaitForWindowExposed(&alert));
        for (QPushButton* button : {static_cast<QPushButton*>(alert.cancelButton()),
                                    static_cast<QPushButton*>(alert.confirmButton())}) {
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
            // A button's own position is relative to its direct parent, so its corner is mapped
            // into the alert's coordinates before checking that the whole button lies inside.
            QVERIFY2(alert.rect().contains(QRect(button->mapTo(&alert, QPoint()), button->size())),
                     qPrintable(button->text()));
        }
        // The wrapped texts keep every line.
        for (const char* name : {"alertTitle", "alertMessage"}) {
            auto* label = alert.findChild<BrandLabel*>(QLatin1String(name));
            // Asks for the height the text needs at the width the layout really gave it; a lower
            // label would cut off its last lines.
            QVERIFY2(label->height() >= label->heightForWidth(label->width()), name);
        }
    }

private:
    // The folder is deleted with the test object, so it outlives every test that writes
    // preferences.
    QTemporaryDir m_home;
};

LORVANE_TEST_MAIN(BrandAlertTest)
#include "tst_brandalert.moc"
