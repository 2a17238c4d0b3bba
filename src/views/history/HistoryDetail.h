#pragma once

#include "session/state/History.h"
#include "views/brand/controls/BrandActionStyle.h"

#include <QWidget>

#include <memory>
#include <optional>

class QTextDocument;

namespace lorvane {

class BrandLabel;
class ErrorLabel;
class RichEditor;
class SignalSummary;
class SymbolMark;
template <typename ID> class BrandSegments;

/// A house-style button whose label is a line symbol and a text, the symbol drawn in the label's colour
/// at every paint, so it follows the scheme and the enabled state.
class SymbolTextButton : public BrandActionButton
{
    Q_OBJECT

public:
    static constexpr int kGlyph = 14;

    SymbolTextButton(const QString& text, const QString& symbol, bool primary, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
};

/// The detail pane of the history window: the entry's tool, time and status, the "Text view" switch, the
/// text read-only, the job's error, the short-text note, the compact assessment summary, the word count and
/// "Copy text". It shows what it is given and reports the user's choices; the window owns the state. The
/// editor is built once and takes each shown text in turn.
class HistoryDetail : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPadding = 24;
    static constexpr int kSpacing = 14;

    explicit HistoryDetail(QWidget* parent = nullptr);
    ~HistoryDetail() override;

    /// Shows an entry on one side, with or without the copy confirmation, dates in `language`.
    void showEntry(const HistoryEntry& entry, bool showOriginal, bool copied, const QString& language);

    RichEditor* editor() const { return m_editor; }
    /// The id of the entry shown, once one was.
    const std::optional<QString>& entryId() const { return m_entryId; }

Q_SIGNALS:
    /// The user chose a side in the "Text view" switch: true for the submitted text.
    void showOriginalChosen(bool showOriginal);
    /// The user pressed the copy button.
    void copyRequested();

private:
    BrandLabel* m_tool = nullptr;
    BrandLabel* m_date = nullptr;
    SymbolMark* m_statusMark = nullptr;
    BrandLabel* m_status = nullptr;
    BrandSegments<bool>* m_switch = nullptr;
    RichEditor* m_editor = nullptr;
    ErrorLabel* m_error = nullptr;
    BrandLabel* m_shortNote = nullptr;
    SignalSummary* m_summary = nullptr;
    BrandLabel* m_words = nullptr;
    SymbolTextButton* m_copy = nullptr;

    /// The text in the editor, and what it is: the entry, its time of recording and its side.
    std::unique_ptr<QTextDocument> m_text;
    std::optional<QString> m_entryId;
    QString m_textKey;
    /// What the pane shows: entry, side, confirmation and language.
    QString m_paneKey;
};

} // namespace lorvane
