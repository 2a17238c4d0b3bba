// Untrusted HTML (clipboard, dropped and imported files) through the sanitiser and Qt's reader: nothing
// may crash, hang or load a resource, the result must always be wrapped, and every "<" in it must start
// one of the kept tags, so the reader never meets markup the sanitiser did not write. The characters counted
// before sanitising, of the whole page or of its first half, never outnumber those the import counts.
#include "core/document/Unicode.h"
#include "text/RichBridge.h"
#include "text/html/HtmlSanitizer.h"

#include <QGuiApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_html_sanitizer";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    Q_UNUSED(application);

    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray sanitized = lorvane::HtmlSanitizer::sanitize(html);
    static const QByteArray prefix = "<html><meta charset=\"utf-8\"><body>";
    static const QByteArray suffix = "</body></html>";
    if (!sanitized.startsWith(prefix) || !sanitized.endsWith(suffix))
        std::abort();
    static const QRegularExpression keptTag(
        QStringLiteral("</?(p|div|span|br|b|strong|i|em|u|s|strike|ul|ol|li|h[1-6]|blockquote|a)[ >]"));
    const QString body =
        QString::fromUtf8(sanitized.sliced(prefix.size(), sanitized.size() - prefix.size() - suffix.size()));
    for (qsizetype at = body.indexOf(QLatin1Char('<')); at >= 0; at = body.indexOf(QLatin1Char('<'), at + 1)) {
        if (!keptTag.match(body, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
                 .hasMatch())
            std::abort();
    }
    const auto text = lorvane::HtmlSanitizer::read(sanitized);
    if (text->toRawText().contains(QChar::ObjectReplacementCharacter))
        std::abort();
    const lorvane::RichDocument document = lorvane::RichBridge::document(*text);
    lorvane::RichBridge::attributed(document);

    // What the import counts against the limit, at the least: the characters, white space aside, of the
    // document and of the plain text it falls back to.
    const auto shown = [](QString piece) {
        piece.removeIf([](QChar c) { return c.isSpace(); });
        return qint64(lorvane::Unicode::characterCount(piece));
    };
    qint64 rich = 0;
    for (const lorvane::RichBlock& block : document.blocks) {
        for (const lorvane::RichRun& run : block.runs)
            rich += shown(run.text);
    }
    const qint64 imported = std::min(rich, shown(text->toRawText()));
    constexpr qint64 enough = 1'000'000'000;
    if (lorvane::HtmlSanitizer::shownCharactersAtLeast(html, enough) > imported ||
        lorvane::HtmlSanitizer::shownCharactersAtLeast(html.left(html.size() / 2), enough, false) > imported)
        std::abort();
    return 0;
}
