// A local stand-in of the Lorvane service for running the program by hand (scripts/run): the tests' fake
// service on 127.0.0.1, answering the way the real one would, with fixed results. It prints its origin on
// the first line of its output and serves until it is stopped or its standard input closes.
#include "support/FakeService.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

QJsonObject readyStyle()
{
    return QJsonObject{{QStringLiteral("language"), QStringLiteral("en")},
                       {QStringLiteral("revision"), QStringLiteral("style-en-1")},
                       {QStringLiteral("state"), QStringLiteral("ready")},
                       {QStringLiteral("word_count"), 1840},
                       {QStringLiteral("sample_count"), 6}};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::signal(SIGTERM, [](int) { QCoreApplication::quit(); });
    std::signal(SIGINT, [](int) { QCoreApplication::quit(); });

    lorvane::test::FakeService service;
    if (!service.isListening()) {
        std::fprintf(stderr, "The stand-in service could not listen on 127.0.0.1.\n");
        return 1;
    }
    // Any user of the computer can reach the stand-in: nobody may guess the values it hands out.
    service.setRandomIdentifiers(true);
    // A job reports progress a few times before it completes, as a real one does.
    service.pollsUntilComplete = 3;
    service.styleProfiles = QJsonArray{readyStyle()};

    const QByteArray origin = service.origin().toEncoded();
    std::fwrite(origin.constData(), 1, size_t(origin.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    if (::isatty(STDIN_FILENO) == 0) {
        QObject::connect(&input, &QSocketNotifier::activated, &application, [] {
            char buffer[64];
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                QCoreApplication::quit();
        });
    } else {
        input.setEnabled(false);
    }
    return application.exec();
}
