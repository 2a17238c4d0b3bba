/*
 * Classifies clipboard targets by exact, case-sensitive name and plans the order in which a
 * snapshot fetches them. The plan holds indexes into the caller's list, with each distinct data
 * type placed once.
 */
#include "platform/linux/ClipboardTypes.h"

#include <algorithm>

namespace lorvane::ClipboardTypes {

bool isData(const QString& target)
{
    static const QStringList requests{QStringLiteral("TARGETS"),          QStringLiteral("MULTIPLE"),
                                      QStringLiteral("TIMESTAMP"),        QStringLiteral("DELETE"),
                                      QStringLiteral("INSERT_SELECTION"), QStringLiteral("INSERT_PROPERTY"),
                                      QStringLiteral("SAVE_TARGETS")};
    return !target.isEmpty() && !requests.contains(target);
}

bool isXTextEncoding(const QString& target)
{
    static const QStringList encodings{QStringLiteral("UTF8_STRING"), QStringLiteral("STRING"), QStringLiteral("TEXT"),
                                       QStringLiteral("COMPOUND_TEXT")};
    return encodings.contains(target);
}

std::vector<qsizetype> fetchOrder(const QStringList& types)
{
    const auto isImage = [](const QString& type) { return type.startsWith(QLatin1String("image/")); };
    qsizetype image = types.indexOf(QLatin1String("image/png"));
    // Without PNG the first image listed leads; -1 means there is none, and the single-image step
    // is skipped.
    if (image < 0) {
        const auto first = std::find_if(types.begin(), types.end(), isImage);
        image = first == types.end() ? -1 : qsizetype(first - types.begin());
    }
    // A type an owner lists twice is fetched once.
    const auto isData = [&types](qsizetype i) {
        // Qualified because the lambda hides the function of the same name.
        return ClipboardTypes::isData(types.at(i)) && types.indexOf(types.at(i)) == i;
    };
    // For image/bmp, TARGETS, text/html, image/png, text/html the result is 2, 3, 0: the request
    // and the repeat drop out, and PNG overtakes the earlier bitmap.
    std::vector<qsizetype> order;
    for (qsizetype i = 0; i < types.size(); ++i) {
        if (isData(i) && !isImage(types.at(i)))
            order.push_back(i);
    }
    if (image >= 0)
        order.push_back(image);
    for (qsizetype i = 0; i < types.size(); ++i) {
        if (i != image && isData(i) && isImage(types.at(i)))
            order.push_back(i);
    }
    return order;
}

} // namespace lorvane::ClipboardTypes
