#include "shell/termination.h"

#include <QCoreApplication>

namespace talvoran::shell {

QuitOnTermination::QuitOnTermination()
    : notifier_(new QSocketNotifier(requests_.descriptor(), QSocketNotifier::Read, QCoreApplication::instance())) {
    QObject::connect(notifier_, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
}

// The notifier goes before the descriptor it watches.
QuitOnTermination::~QuitOnTermination() {
    delete notifier_;
}

}  // namespace talvoran::shell
