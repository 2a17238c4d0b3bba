// Decodes the mail connection list from arbitrary bytes as the service client does. A list that decodes from
// the reply's text must also decode, equal, from the parsed value alone (the text only refuses more), and
// survive its way through JSON unchanged.
#include "core/json/Json.h"
#include "core/json/JsonNumberForms.h"
#include "core/mail/MailConnection.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace lorvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    bool parsed = true;
    try {
        (void)Json::parse(bytes);
    } catch (const JsonDecodingError&) {
        parsed = false;
    }
    // The scan is stricter than the parser (".5", "1." and raw control characters are not JSON), never looser
    // in what a decoded list may hold: that is checked below.
    try {
        (void)JsonNumberForms::fractional(bytes);
    } catch (const JsonDecodingError&) {
    }

    std::optional<MailConnections> reply;
    try {
        reply = MailConnections::fromJsonText(bytes);
    } catch (const JsonDecodingError&) {
        return 0;
    }
    if (!parsed)
        std::abort();
    if (!(MailConnections::fromJson(Json::parse(bytes)) == *reply)) {
        std::fprintf(stderr, "the text and the value decode to different lists\n");
        std::abort();
    }
    const QByteArray encoded = Json::compact(reply->toJson());
    if (!(MailConnections::fromJsonText(encoded) == *reply)) {
        std::fprintf(stderr, "list changed on its way through JSON: %s\n", encoded.constData());
        std::abort();
    }
    return 0;
}
