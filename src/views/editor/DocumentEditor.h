#pragma once

#include "core/jobs/ToolMode.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QShortcut;
class QStackedLayout;
class QTextDocument;
class QVariantAnimation;

namespace lorvane {

class AppState;
class BrandLabel;
class DocumentPage;
class PictureCover;
class PlainSymbolButton;
class RichEditor;
class UndoRedoButtons;

/// The document area of the editor card. After a completed rewrite, while the user looks at the result,
/// it shows the rewritten draft read-only; otherwise the current tool's editable text under a format bar
/// (undo and redo, bold, italic, underline, the word count, "Open file" with Ctrl+O, Clear). Each tool
/// keeps its own editor, built on that tool's text view, so its text and undo history survive a switch.
/// Both faces are a white page with dark text in either scheme. It owns no data: it shows the state and
/// calls its operations.
class DocumentEditor : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kBarSpacing = 12;
    static constexpr int kBarHorizontalPadding = 14;
    static constexpr int kBarVerticalPadding = 7;
    static constexpr int kFormatFrame = 20;
    static constexpr int kFileFrame = 24;
    static constexpr int kDividerHeight = 16;
    /// Where the placeholder stands over the editor, from its top and leading edges.
    static constexpr int kPlaceholderTop = 14;
    static constexpr int kPlaceholderLeading = 19;

    explicit DocumentEditor(AppState& state, QWidget* parent = nullptr);
    ~DocumentEditor() override;

    /// The read-only draft is shown (else the editable text).
    bool showsRewrite() const;
    /// The read-only face's editor and the editable editor of a tool.
    RichEditor* rewriteEditor() const { return m_rewrite; }
    RichEditor* editor(ToolMode mode) const;
    RichEditor* currentEditor() const;
    UndoRedoButtons* undoRedoButtons() const { return m_undoRedo; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildRewriteFace();
    QWidget* buildEditableFace();
    void retranslate();
    void chooseFace();
    /// Brings the faces, the current tool's editor and the tools in line with the state.
    void refresh();
    void inputDidChange();
    void showRewrite();
    void openFile();
    void fadeIn(QWidget* face);

    AppState& m_state;
    QStackedLayout* m_faces = nullptr;
    DocumentPage* m_rewriteFace = nullptr;
    DocumentPage* m_editableFace = nullptr;
    RichEditor* m_rewrite = nullptr;
    /// The draft the read-only face shows; it lives as long as the face shows it.
    std::unique_ptr<QTextDocument> m_rewriteText;
    QStackedLayout* m_editors = nullptr;
    RichEditor* m_ravizezuEditor = nullptr;
    RichEditor* m_zezurezezEditor = nullptr;
    QLabel* m_placeholder = nullptr;

    UndoRedoButtons* m_undoRedo = nullptr;
    PlainSymbolButton* m_bold = nullptr;
    PlainSymbolButton* m_italic = nullptr;
    PlainSymbolButton* m_underline = nullptr;
    BrandLabel* m_wordCount = nullptr;
    /// Why the text cannot be sent for its length, under the counter while it is too long.
    BrandLabel* m_lengthNotice = nullptr;
    bool m_overLength = false;
    PlainSymbolButton* m_open = nullptr;
    PlainSymbolButton* m_clear = nullptr;
    QShortcut* m_openShortcut = nullptr;

    /// The face fading in, drawn on its cover until it is fully there.
    QPointer<QWidget> m_fadingFace;
    PictureCover* m_faceCover = nullptr;
    QVariantAnimation* m_faceFade = nullptr;
};

} // namespace lorvane
