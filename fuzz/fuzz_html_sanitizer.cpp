// Untrusted HTML (clipboard, dropped and imported files) through the sanitiser and Qt's reader: nothing
// may crash, hang or load a resource, and the result must always be wrapped.
#include "text/RichBridge.h"
#include "text/html/HtmlSanitizer.h"

#include <QGuiApplication>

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
    if (!sanitized.startsWith("<html><meta charset=\"utf-8\"><body>") || !sanitized.endsWith("</body></html>"))
        std::abort();
    const auto text = lorvane::HtmlSanitizer::read(sanitized);
    if (text->toRawText().contains(QChar::ObjectReplacementCharacter))
        std::abort();
    const lorvane::RichDocument document = lorvane::RichBridge::document(*text);
    lorvane::RichBridge::attributed(document);
    return 0;
}
