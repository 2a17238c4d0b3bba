#pragma once

#include "settings/style/StyleDraft.h"
#include "settings/style/StyleShapes.h"

#include <QList>
#include <QUrl>

class QAbstractButton;
class QCheckBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace lorvane {

class BrandActionButton;
class LanguageMenu;
class SettingsLabel;

/// The sample builder at the foot of the "My style" page: where the user gathers writing samples from files
/// and pasted text, watches the counters approach 3 texts and 1,200 words, agrees to send them and asks
/// for a style guide. It shows the window's `StyleDraft` and writes the controls' changes into it; adding,
/// removing and building are the page's, which it asks for through its signals.
class StyleBuilder : public StyleShapes::Box
{
    Q_OBJECT

public:
    static constexpr int kPadding = 18;
    static constexpr int kSpacing = 14;
    static constexpr int kPasteHeight = 110;

    explicit StyleBuilder(StyleDraft& draft, QWidget* parent = nullptr);

    /// Shows the draft again: its samples, counters, paste text, language and consent.
    void refresh();

    QPlainTextEdit* pasteField() const { return m_paste; }
    LanguageMenu* languageMenu() const { return m_language; }
    QAbstractButton* uploadArea() const { return m_upload; }
    QPushButton* addExampleButton() const;
    QPushButton* createButton() const;
    QCheckBox* consentBox() const { return m_consent; }
    QProgressBar* goalBar() const { return m_goal; }
    /// Puts `notice` right above (or below) the row that holds `control`, one of the builder's own, so that the
    /// page's answer to a press shows beside what was pressed.
    void placeBeside(QWidget* notice, QWidget* control, bool above);
    /// "3,480 / 1,200 words" and "2 / 3 examples".
    QString wordCounter() const;
    QString sampleCounter() const;

Q_SIGNALS:
    /// The upload area was clicked.
    void chooseFilesRequested();
    /// Files were dropped onto the upload area, in the order given.
    void filesDropped(const QList<QUrl>& urls);
    void addExampleRequested();
    void removeRequested(const QUuid& id);
    void createRequested();
    void privacyRequested();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void refreshSamples();
    void refreshCounters();

    StyleDraft& m_draft;
    QVBoxLayout* m_column;
    LanguageMenu* m_language;
    QAbstractButton* m_upload;
    QPlainTextEdit* m_paste;
    QWidget* m_placeholder;
    BrandActionButton* m_addExample;
    QWidget* m_samples;
    QVBoxLayout* m_sampleRows;
    BrandLabel* m_words;
    BrandLabel* m_count;
    QProgressBar* m_goal;
    QCheckBox* m_consent;
    SettingsLabel* m_consentText;
    QAbstractButton* m_policy;
    BrandActionButton* m_create;
    BrandLabel* m_goalNumber;
    /// The samples the list shows, to rebuild it only when they change.
    std::vector<QUuid> m_listed;
};

} // namespace lorvane
