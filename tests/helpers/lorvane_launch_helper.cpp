// Stands in for a second launch of the application: hands its arguments to the instance listening on
// the channel named by the first argument, as the application's start-up does, and exits with 0 when
// that instance took them and 1 when none answered.
#include "session/signin/SingleInstance.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    if (arguments.isEmpty())
        return 2;
    const QString name = arguments.takeFirst();
    return lorvane::SingleInstance::handOff(name, arguments) ? 0 : 1;
}
