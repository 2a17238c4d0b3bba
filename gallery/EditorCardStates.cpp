// Gallery states of the editor card: the document editor above the action row, as the editor screen
// stacks them, signed in and empty, with text, while a job runs, after a rewrite, after a failed run, with
// the replace row and with the export menu open; and with more text than the page holds.
#include "Gallery.h"

#include "session/service/APIClient.h"
#include "session/state/AppState.h"
#include "session/state/StateTexts.h"
#include "views/brand/menus/BrandPopup.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/editor/DocumentEditor.h"
#include "views/editor/EditorActions.h"
#include "views/editor/ExportButton.h"

#include <QLabel>
#include <QPainter>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <functional>

namespace lorvane::gallery {

namespace {

// Pictures the editor card in the stages of a job, with each state filling its own AppState with
// fixed data and no job being sent from here. All states but the export menu go through one
// helper: it signs the state in, lets a callback fill it, and only then builds the document editor
// above the action row on that state. The widgets work on the state by reference, so the card is
// made the state's parent and the two live and die together. The export menu state repeats these
// steps itself, because it has no editor and must open the menu and picture it while the card is
// shown.
constexpr auto kSample =
    "Remote work has changed how teams plan their week. Instead of meeting every morning, many groups now "
    "write short updates that colleagues read when it suits them. This saves time, but it also asks more of "
    "the writer: an update has to be clear without a conversation around it.\n\nGood updates name what was "
    "done, what is blocked and what comes next. They are short, they link to the work itself and they avoid "
    "jargon that only half the team understands. Teams that practise this find that meetings become rarer and "
    "better, because the facts are already known when people talk.";

// Has two paragraphs like the sample, split by the same blank line, so the original and the
// rewrite have the same shape on the page.
constexpr auto kCardRewrite =
    "Remote work has reshaped the way teams plan their weeks. Rather than gathering each morning, many groups "
    "now share brief written updates that colleagues read whenever it suits them. It saves time, yet it "
    "demands more from whoever writes: an update must stand on its own, without a conversation around it.\n\n"
    "A useful update says what got done, what is stuck and what is next. It stays short, points to the work "
    "itself and skips jargon half the team would not follow. Teams that keep at it meet less often, and "
    "better, since everyone already knows the facts before the talking starts.";

/// The card's ground, as the editor screen draws it.
class Card : public QWidget
{
protected:
    // The scheme is asked for on each paint and not stored, so a repaint after a change of scheme
    // uses the new ground.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Brand::windowBackground(Brand::schemeOf(this)));
    }
};

// The pointers do not own anything: `card` is the parent of the other two, so deleting it ends all
// three.
struct Built
{
    QWidget* card;
    DocumentEditor* editor;
    EditorActions* actions;
};

/// The editor card over a signed-in state of its own, which lives as long as the card.
Built editorCard(const std::function<void(AppState&)>& prepare, int height = 460)
{
    auto* state = new AppState(false, false, &client());
    state->setAccount(account());
    // Runs after sign-in and before any widget exists, so a callback can change whatever was set
    // above and the editor and actions are built on the finished state.
    prepare(*state);
    auto* box = new Card;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto* editor = new DocumentEditor(*state, box);
    auto* actions = new EditorActions(*state, box);
    // Only the editor stretches. At the default height of 460, margins of 20 and a gap of 12 leave
    // 408 for both, and what the action row does not need goes to the editor.
    column->addWidget(editor, 1);
    column->addWidget(actions);
    // Added as the last child on purpose of order: Qt deletes children in the order they were
    // added, so the editor and the actions, which refer to the state, go before it does.
    state->setParent(box);
    box->resize(560, height);
    return {box, editor, actions};
}

// Leaves the state as a completed rewrite does: sample as input, rewrite as output. The original
// is switched off last, so the rewrite is what the card is asked to show. Callers add to this
// afterwards, such as a status or a selection source.
void cardRewritten(AppState& state)
{
    state.setMode(ToolMode::zezurezez);
    state.setInput(RichDocument::fromText(QString::fromUtf8(kSample)));
    JobResult result;
    result.id = QStringLiteral("job-1");
    result.status = QStringLiteral("completed");
    result.output = QString::fromUtf8(kCardRewrite);
    state.setResult(result);
    state.setShowOriginal(false);
}

} // namespace

LORVANE_GALLERY_STATE("editorcard/empty", [](const Context&) { return editorCard([](AppState&) {}).card; });

LORVANE_GALLERY_STATE("editorcard/with-text", [](const Context&) {
    return editorCard([](AppState& state) { state.setInput(RichDocument::fromText(QString::fromUtf8(kSample))); }).card;
});

// More text than the page holds: the scroll bar shows.
LORVANE_GALLERY_STATE("editorcard/long-text", [](const Context&) {
    const QString sample = QString::fromUtf8(kSample);
    // Capturing `sample` by reference holds only because `editorCard` calls the callback before it
    // returns and does not keep it.
    return editorCard([&](AppState& state) {
               state.setInput(RichDocument::fromText(sample + QStringLiteral("\n\n") + sample));
           })
        .card;
});

// Bullets, then numbers that start at 1, one level nested: markers and text at the list indents.
LORVANE_GALLERY_STATE("editorcard/lists", [](const Context&) {
    return editorCard([](AppState& state) {
               // Makes one list item. `kind` is "ul" for bullets or "ol" for numbers, and `depth`
               // counts from 0 for the outer level.
               const auto item = [](const char* text, const char* kind, qint64 depth) {
                   RichBlock block({RichRun(QString::fromUtf8(text))});
                   block.type = QStringLiteral("li");
                   block.list = QString::fromUtf8(kind);
                   block.depth = depth;
                   return block;
               };
               // The nested bullet stands between two numbered items, so the picture also shows
               // which number the second one gets after the interruption.
               state.setInput(
                   RichDocument({RichBlock({RichRun(QStringLiteral("What to bring:"))}), item("A notebook", "ul", 0),
                                 item("Two pens, one of them red, in case the first runs dry halfway through", "ul", 0),
                                 item("Read the brief", "ol", 0), item("Mark what is unclear", "ul", 1),
                                 item("Write the answer", "ol", 0)}));
           })
        .card;
});

// Headings, a list and a link, as a result or an imported document brings them.
LORVANE_GALLERY_STATE("editorcard/formatted", [](const Context&) {
    return editorCard([](AppState& state) {
               // Sets the block's type but not its list kind, so each "li" block made with it
               // needs `list` set afterwards, as is done for the two items below.
               const auto block = [](const char* type, std::vector<RichRun> runs) {
                   RichBlock made(std::move(runs));
                   made.type = QString::fromUtf8(type);
                   return made;
               };
               RichRun link(QStringLiteral("the shared notes"));
               link.link = QStringLiteral("https://lorvane.example/notes");
               RichRun bold(QStringLiteral("Thursday"));
               bold.bold = true;
               RichBlock item = block("li", {RichRun(QStringLiteral("Agree on the winter opening hours"))});
               item.list = QStringLiteral("ul");
               RichBlock second = block("li", {RichRun(QStringLiteral("Ask visitors before the vote"))});
               second.list = QStringLiteral("ul");
               // The paragraph is five runs that read on as one sentence after another: "The
               // committee met on Thursday. Minutes are in the shared notes." The spaces around
               // the bold word and the link belong to the plain runs, so neither format spreads
               // over a space.
               state.setInput(RichDocument(
                   {block("h1", {RichRun(QStringLiteral("Committee notes"))}),
                    block("p", {RichRun(QStringLiteral("The committee met on ")), bold,
                                RichRun(QStringLiteral(". Minutes are in ")), link, RichRun(QStringLiteral("."))}),
                    block("h2", {RichRun(QStringLiteral("Decisions"))}), item, second}));
           })
        .card;
});

// Spaces and line breaks only: no placeholder, and Clear can be pressed.
LORVANE_GALLERY_STATE("editorcard/spaces-only", [](const Context&) {
    return editorCard([](AppState& state) { state.setInput(RichDocument::fromText(QStringLiteral("   \n   "))); }).card;
});

LORVANE_GALLERY_STATE("editorcard/zezurezez-with-text", [](const Context&) {
    return editorCard([](AppState& state) {
               state.setMode(ToolMode::zezurezez);
               state.setInput(RichDocument::fromText(QString::fromUtf8(kSample)));
           })
        .card;
});

LORVANE_GALLERY_STATE("editorcard/running", [](const Context&) {
    return editorCard([](AppState& state) {
               state.setMode(ToolMode::zezurezez);
               state.setInput(RichDocument::fromText(QString::fromUtf8(kSample)));
               // The pending job carries the same text and mode as the state, as if it had been
               // started from this very input.
               state.setPending(PendingJob::fromMode(ToolMode::zezurezez, RichDocument::fromText(kSample),
                                                     QStringLiteral("auto"), std::nullopt, QStringLiteral("gallery"),
                                                     std::nullopt));
               // Busy together with a pending job is what makes this a running job. The failed
               // state below keeps a pending job too, but with busy off.
               state.setBusy(true);
               state.setStatus(QStringLiteral("Waiting for a free slot…"));
           })
        .card;
});

LORVANE_GALLERY_STATE("editorcard/finished", [](const Context&) {
    return editorCard([](AppState& state) {
               cardRewritten(state);
               state.setStatus(QStringLiteral("Copied with formatting."));
           })
        .card;
});

LORVANE_GALLERY_STATE("editorcard/failed", [](const Context&) {
    return editorCard([](AppState& state) {
               state.setInput(RichDocument::fromText(QString::fromUtf8(kSample)));
               state.setPending(PendingJob::fromMode(ToolMode::ravizezu, RichDocument::fromText(kSample),
                                                     QStringLiteral("auto"), std::nullopt, QStringLiteral("gallery"),
                                                     std::nullopt));
               state.setBusy(false);
               // As a job that failed leaves the state: no status, and the service's failure in the program's words.
               state.setStatus(QString());
               state.setError(StateTexts::kFallbackError);
           })
        .card;
});

LORVANE_GALLERY_STATE("editorcard/replace-row", [](const Context&) {
    return editorCard([](AppState& state) {
               cardRewritten(state);
               // `simplified()` turns each run of white space into one space, so "around it.", a
               // blank line and "Good updates" become "around it. Good updates". The source text
               // therefore equals the input only when white space is ignored.
               state.setSelectionSource(
                   SelectionSource(7, QStringLiteral("Writer"), QString::fromUtf8(kSample).simplified()));
           })
        .card;
});

LORVANE_GALLERY_STATE("editorcard/cancelling", [](const Context&) {
    return editorCard([](AppState& state) {
               state.setInput(RichDocument::fromText(QString::fromUtf8(kSample)));
               state.setPending(PendingJob::fromMode(ToolMode::ravizezu, RichDocument::fromText(kSample),
                                                     QStringLiteral("auto"), std::nullopt, QStringLiteral("gallery"),
                                                     std::nullopt));
               // A job being cancelled still counts as busy; only the status line tells it from
               // one that is running.
               state.setBusy(true);
               state.setStatus(QStringLiteral("Cancelling…"));
           })
        .card;
});

/// The action row with the export menu open under its button, the menu rendered beneath the row.
LORVANE_GALLERY_STATE("editorcard/export-menu", [](const Context&) {
    auto* state = new AppState(false, false, &client());
    state->setAccount(account());
    state->setInput(RichDocument::fromText(QString::fromUtf8(kSample)));
    auto* box = new Card;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(6);
    auto* actions = new EditorActions(*state, box);
    column->addWidget(actions);
    state->setParent(box);
    box->resize(560, 80);
    box->show();
    // The button's place is read further down, and a child has its final geometry only once the
    // layout has run, so the box is shown and the layout activated first.
    column->activate();
    ExportButton* button = actions->exportButton();
    button->setPresented(true);
    auto* picture = new QLabel(box);
    // The menu must be open while it is pictured, so this stands between the two `setPresented`
    // calls. The label keeps the pixmap after the menu closes.
    picture->setPixmap(shaped(button->popup()));
    button->setPresented(false);
    auto* under = new QHBoxLayout;
    under->setContentsMargins(0, 0, 0, 0);
    // The button's middle in box coordinates, less the left margin of 20 where the row below
    // begins. With the middle at 300 and a picture 200 wide, the space is 280 - 100 = 180, so the
    // picture spans 200 to 400 and is centred under the button. For a button near the left edge
    // the result would be negative and is held at 0.
    const int centre = button->mapTo(box, QPoint(button->width() / 2, 0)).x() - 20;
    under->addSpacing(std::max(0, centre - picture->sizeHint().width() / 2));
    under->addWidget(picture);
    under->addStretch(1);
    column->addLayout(under);
    column->addStretch(1);
    box->hide();
    // Grows the box from the 80 used for the action row by the picture's height and 20 more, so a
    // picture 150 high gives a box of 250.
    box->resize(560, 80 + picture->sizeHint().height() + 20);
    return static_cast<QWidget*>(box);
});

} // namespace lorvane::gallery
