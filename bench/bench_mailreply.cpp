// Decoding the mail connections reply of a service that lists every move it ever made: 10,000, 40,000 and
// 100,000 moves, their times written as whole seconds and as fractions, the median of five decodings each.
// The whole list is read for the form of its numbers before the page of moves is taken, so the time grows
// with the list. Target: linear growth, fractional times no slower than twice whole ones, and 100,000 moves
// decoded within a second.
#include "core/mail/MailConnection.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lorvane;

namespace {

QByteArray replyWith(int moves, const QByteArray& createdAt)
{
    QByteArray list;
    list.reserve(qsizetype(moves) * 90);
    for (int i = 0; i < moves; ++i) {
        if (i)
            list += ',';
        list += "{\"id\":\"m-" + QByteArray::number(i) +
                "\",\"action\":\"archive\",\"status\":\"moved\",\"created_at\":" + createdAt + '}';
    }
    return "{\"connections\":[{\"provider\":\"gmail\",\"available\":true,\"state\":\"active\","
           "\"rules\":{\"senders\":[],\"domains\":[],\"labels\":[]},\"action\":\"archive\","
           "\"actions_available\":true,\"stats\":{\"1\":{\"ai_signal\":2}},\"recent_moves\":[" +
           list + "]}]}";
}

double medianMs(const QByteArray& reply)
{
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer clock;
        clock.start();
        const MailConnections decoded = MailConnections::fromJsonText(reply);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (decoded.connections.front().recent_moves->size() != size_t(MailConnection::kMovesRead))
            std::fprintf(stderr, "the page of moves came out wrong\n");
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main()
{
    std::printf("%10s %14s %14s %10s\n", "moves", "whole ms", "fractional ms", "MiB");
    double largest = 0;
    for (const int moves : {10'000, 40'000, 100'000}) {
        const QByteArray whole = replyWith(moves, "1714564800");
        const QByteArray fractional = replyWith(moves, "1714564800.25");
        const double wholeMs = medianMs(whole);
        const double fractionalMs = medianMs(fractional);
        largest = fractionalMs;
        std::printf("%10d %14.1f %14.1f %10.1f\n", moves, wholeMs, fractionalMs,
                    double(fractional.size()) / (1024.0 * 1024.0));
    }
    std::printf("100,000 fractional moves: %.0f ms (target: at most 1000 ms)\n", largest);
    return largest <= 1000 ? 0 : 1;
}
