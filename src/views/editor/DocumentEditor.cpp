#include "views/editor/DocumentEditor.h"

#include "views/ViewBinding.h"
#include "views/PictureCover.h"
#include "views/brand/controls/BrandLabel.h"
#include "views/brand/controls/BrandScrollBar.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/controls/UndoRedoButtons.h"
#include "views/brand/palette/TypeScale.h"
#include "views/editor/DocumentEditorRules.h"
#include "views/editor/DocumentPage.h"
#include "views/editor/PlainSymbolButton.h"

#include "core/Localization.h"
#include "session/state/AppState.h"
#include "text/RichBridge.h"
#include "text/editor/DocumentTextView.h"
#include "text/editor/EditorHistory.h"
#include "text/editor/RichEditor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QTextDocument>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace lorvane {

namespace {

/// The page is white in both schemes, and so is its selection: the light scheme's ink behind white text.
/// Inherited from a dark window, the selection was a near-white band under white text.
void selectOnTheLightPage(RichEditor* editor)
{
    QWidget* view = editor->textView();
    QPalette colours = view->palette();
    colours.setColor(QPalette::Highlight, Brand::ink(ColorScheme::light));
    colours.setColor(QPalette::HighlightedText, Brand::white());
    view->setPalette(colours);
}

constexpr int kGlyph = 16;
constexpr int kFileGlyph = 18;
constexpr int kFadeMs = 200;

/// The strip of tools above the editable text, on its light grey ground.
class FormatBar : public QWidget
{
public:
    explicit FormatBar(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("formatBar")); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Brand::grey(0.965));
    }
};

} // namespace

DocumentEditor::DocumentEditor(AppState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("documentEditor"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    Brand::pinScheme(this, ColorScheme::light);

    m_faces = new QStackedLayout(this);
    m_faces->setContentsMargins(0, 0, 0, 0);
    m_faces->addWidget(buildEditableFace());
    m_faces->addWidget(buildRewriteFace());
    for (RichEditor* editor : {m_ravizezuEditor, m_zezurezezEditor, m_rewrite})
        BrandScrollBar::apply(editor->textView()->verticalScrollBar());

    retranslate();
    // Like any view, the editor follows the state once the state's change is complete: a tool switch
    // writes the new tool's text after it changes the tool, and that write must not become an undo step
    // of an editor that is not on screen yet.
    follow(this, [this] { refresh(); })
        .on(&m_state, &AppState::modeChanged, &AppState::pendingChanged, &AppState::showOriginalChanged,
            &AppState::resultChanged, &AppState::selectedDraftChanged);
    // The word count and the placeholder follow each keystroke; they need none of the rest.
    follow(this, [this] { inputDidChange(); }).on(&m_state, &AppState::inputChanged);
}

DocumentEditor::~DocumentEditor() = default;

QWidget* DocumentEditor::buildRewriteFace()
{
    m_rewriteFace = new DocumentPage(this);
    m_rewriteFace->setObjectName(QStringLiteral("rewriteFace"));
    auto* layout = new QVBoxLayout(m_rewriteFace);
    layout->setContentsMargins(0, 0, 0, 0);
    m_rewrite = new RichEditor(nullptr, m_rewriteFace);
    m_rewrite->setObjectName(QStringLiteral("rewriteEditor"));
    selectOnTheLightPage(m_rewrite);
    layout->addWidget(m_rewrite);
    return m_rewriteFace;
}

QWidget* DocumentEditor::buildEditableFace()
{
    m_editableFace = new DocumentPage(this);
    m_editableFace->setObjectName(QStringLiteral("editableFace"));
    auto* column = new QVBoxLayout(m_editableFace);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new FormatBar(m_editableFace);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(kBarHorizontalPadding, kBarVerticalPadding, kBarHorizontalPadding, kBarVerticalPadding);
    row->setSpacing(kBarSpacing);

    m_undoRedo = new UndoRedoButtons(&m_state.editorHistory(), true, bar);
    m_undoRedo->setObjectName(QStringLiteral("undoRedoButtons"));
    row->addWidget(m_undoRedo);
    row->addWidget(new DocumentDivider(kDividerHeight, bar));

    const auto tool = [&](const QString& name, const QString& symbol, int frame, int glyph) {
        auto* button = new PlainSymbolButton(symbol, frame, glyph, bar);
        button->setObjectName(name);
        row->addWidget(button);
        return button;
    };
    m_bold = tool(QStringLiteral("boldButton"), QStringLiteral("bold"), kFormatFrame, kGlyph);
    m_italic = tool(QStringLiteral("italicButton"), QStringLiteral("italic"), kFormatFrame, kGlyph);
    m_underline = tool(QStringLiteral("underlineButton"), QStringLiteral("underline"), kFormatFrame, kGlyph);
    // The format commands go to the current tool's text view itself, so they apply whether or not it has
    // the keyboard; the view ignores them while it is read-only.
    connect(m_bold, &QAbstractButton::clicked, this, [this] { m_state.editorHistory().textView()->lorvaneBold(); });
    connect(m_italic, &QAbstractButton::clicked, this, [this] { m_state.editorHistory().textView()->lorvaneItalic(); });
    connect(m_underline, &QAbstractButton::clicked, this,
            [this] { m_state.editorHistory().textView()->lorvaneUnderline(); });

    row->addStretch(1);
    // Red while the text is too long to send.
    m_wordCount = new BrandLabel(
        QString(), Brand::font(TypeScale::kCaption),
        [this](ColorScheme scheme) { return m_overLength ? Brand::red(scheme) : Brand::grey(0.38); }, bar);
    m_wordCount->setObjectName(QStringLiteral("wordCountLabel"));
    row->addWidget(m_wordCount);
    row->addWidget(new DocumentDivider(kDividerHeight, bar));

    m_open = tool(QStringLiteral("openFileButton"), QStringLiteral("doc.badge.plus"), kFileFrame, kFileGlyph);
    connect(m_open, &QAbstractButton::clicked, this, &DocumentEditor::openFile);
    // The shortcut belongs to the button: it acts only while the editable face shows and the button is on.
    m_openShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), m_open);
    m_openShortcut->setContext(Qt::WindowShortcut);
    connect(m_openShortcut, &QShortcut::activated, this, [this] {
        if (m_open->isEnabled() && m_open->isVisible())
            openFile();
    });
    m_clear = tool(QStringLiteral("clearButton"), QStringLiteral("eraser"), kFileFrame, kFileGlyph);
    connect(m_clear, &QAbstractButton::clicked, this, [this] { m_state.clearText(); });

    column->addWidget(bar);
    m_lengthNotice = new BrandLabel(QString(), Brand::font(TypeScale::kCaption),
                                    [](ColorScheme scheme) { return Brand::red(scheme); }, m_editableFace);
    m_lengthNotice->setObjectName(QStringLiteral("lengthNotice"));
    m_lengthNotice->setWordWrap(true);
    m_lengthNotice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lengthNotice->setContentsMargins(12, 0, 12, 6);
    m_lengthNotice->hide();
    column->addWidget(m_lengthNotice);
    column->addWidget(new DocumentDivider(0, m_editableFace));

    auto* area = new QWidget(m_editableFace);
    m_editors = new QStackedLayout(area);
    m_editors->setContentsMargins(0, 0, 0, 0);
    m_ravizezuEditor = new RichEditor(&m_state.ravizezuHistory(), area);
    m_ravizezuEditor->setObjectName(QStringLiteral("ravizezuEditor"));
    m_zezurezezEditor = new RichEditor(&m_state.zezurezezHistory(), area);
    m_zezurezezEditor->setObjectName(QStringLiteral("zezurezezEditor"));
    m_editors->addWidget(m_ravizezuEditor);
    m_editors->addWidget(m_zezurezezEditor);
    selectOnTheLightPage(m_ravizezuEditor);
    selectOnTheLightPage(m_zezurezezEditor);

    m_placeholder = new QLabel(area);
    m_placeholder->setObjectName(QStringLiteral("editorPlaceholder"));
    m_placeholder->setTextFormat(Qt::PlainText);
    m_placeholder->setFont(Brand::font(TypeScale::kBody));
    QPalette grey = m_placeholder->palette();
    grey.setColor(QPalette::WindowText, Brand::grey(0.42));
    m_placeholder->setPalette(grey);
    // Clicks on the placeholder reach the editor under it.
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholder->move(kPlaceholderLeading, kPlaceholderTop);
    m_placeholder->raise();
    // The stack raises the editor it brings forward, which would hide the placeholder behind it.
    connect(m_editors, &QStackedLayout::currentChanged, m_placeholder, &QWidget::raise);
    column->addWidget(area, 1);
    return m_editableFace;
}

RichEditor* DocumentEditor::editor(ToolMode mode) const
{
    return mode == ToolMode::zezurezez ? m_zezurezezEditor : m_ravizezuEditor;
}

RichEditor* DocumentEditor::currentEditor() const
{
    return editor(m_state.mode());
}

bool DocumentEditor::showsRewrite() const
{
    return m_faces->currentWidget() == m_rewriteFace;
}

QSize DocumentEditor::sizeHint() const
{
    return {460, 320};
}

QSize DocumentEditor::minimumSizeHint() const
{
    return {240, 120};
}

void DocumentEditor::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void DocumentEditor::retranslate()
{
    m_bold->setHelp(lorvane::tr(QStringLiteral("Bold")));
    m_italic->setHelp(lorvane::tr(QStringLiteral("Italic")));
    m_underline->setHelp(lorvane::tr(QStringLiteral("Underline")));
    m_open->setHelp(lorvane::tr(QStringLiteral("Open file")));
    m_clear->setHelp(lorvane::tr(QStringLiteral("Clear")));
    m_placeholder->setText(lorvane::tr(QStringLiteral("Paste or write your text…")));
    m_placeholder->adjustSize();
    m_wordCount->setText(DocumentEditorRules::wordCountText(m_state.wordCount()));
    refresh();
    if (showsRewrite())
        showRewrite();
}

void DocumentEditor::chooseFace()
{
    const bool rewrite = DocumentEditorRules::showsRewrite(m_state.showOriginal(), m_state.hasRewrite());
    QWidget* face = rewrite ? static_cast<QWidget*>(m_rewriteFace) : m_editableFace;
    if (rewrite)
        showRewrite();
    if (m_faces->currentWidget() == face)
        return;
    m_faces->setCurrentWidget(face);
    if (!rewrite) {
        // The draft is gone from the screen; its text need not be kept.
        m_rewrite->updateView({}, false, lorvane::tr(QStringLiteral("Rewritten draft")));
        m_rewriteText.reset();
    }
    fadeIn(face);
}

void DocumentEditor::showRewrite()
{
    auto text = RichBridge::attributed(m_state.displayedDocument());
    const QTextDocument* shown = text.get();
    m_rewrite->updateView({[shown] { return shown; }, {}}, false, lorvane::tr(QStringLiteral("Rewritten draft")));
    m_rewriteText = std::move(text);
}

void DocumentEditor::refresh()
{
    const bool enabled = DocumentEditorRules::controlsEnabled(m_state.pending().has_value());
    RichEditor* current = currentEditor();
    m_editors->setCurrentWidget(current);
    // The state's text of a tool is its text view's own document, which the state watches itself.
    const QTextDocument* own = current->history()->textView()->document();
    current->updateView({[own] { return own; }, {}}, enabled, lorvane::tr(QStringLiteral("Text to review")));
    // Undo and Redo act on the tool on screen, and on nothing while a job is pending.
    m_undoRedo->setHistory(current->history());
    m_undoRedo->setEnabled(enabled);
    for (PlainSymbolButton* button : {m_bold, m_italic, m_underline, m_open})
        button->setEnabled(enabled);
    inputDidChange();
    chooseFace();
}

void DocumentEditor::inputDidChange()
{
    const qsizetype length = m_state.inputLength();
    m_placeholder->setVisible(DocumentEditorRules::placeholderShown(length));
    m_clear->setEnabled(DocumentEditorRules::clearEnabled(length, m_state.pending().has_value()));
    m_wordCount->setText(DocumentEditorRules::wordCountText(m_state.wordCount()));
    // Said as soon as the text is over the limit, beside the count, not only once a run is refused.
    const std::optional<QString> notice = m_state.lengthNotice();
    if (m_overLength != notice.has_value()) {
        m_overLength = notice.has_value();
        m_wordCount->update();
    }
    m_lengthNotice->setText(notice ? lorvane::tr(*notice) : QString());
    m_lengthNotice->setAccessibleName(m_lengthNotice->text());
    m_lengthNotice->setVisible(notice.has_value());
}

void DocumentEditor::openFile()
{
    if (m_state.pending())
        return;
    if (m_state.openFile)
        m_state.openFile();
}

void DocumentEditor::fadeIn(QWidget* face)
{
    if (!isVisible())
        return;
    if (!m_faceCover) {
        // The face comes up from the bare white page, which is what lies beneath it.
        m_faceCover = new PictureCover(this, Brand::white(), DocumentPage::kCornerRadius);
        m_faceCover->setObjectName(QStringLiteral("faceFadeCover"));
        m_faceFade = new QVariantAnimation(this);
        m_faceFade->setDuration(kFadeMs);
        m_faceFade->setStartValue(0.0);
        m_faceFade->setEndValue(1.0);
        m_faceFade->setEasingCurve(QEasingCurve::InOutQuad);
        connect(m_faceFade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            if (m_fadingFace && value.toReal() < 1)
                m_faceCover->present(m_fadingFace, m_fadingFace->geometry(), m_fadingFace->pos(), {value.toReal()});
            else
                m_faceCover->clear();
        });
    }
    m_faceFade->stop();
    m_fadingFace = face;
    m_faceCover->present(face, face->geometry(), face->pos(), {0});
    m_faceFade->start();
}

} // namespace lorvane
