#pragma once

#include <QObject>
#include <QString>

namespace talvoran {
class Dispatcher;
}

namespace talvoran::shell {

/// What the page sees of the program, through the web channel. Arguments and replies travel as JSON text, because the
/// channel's own JSON would turn 7.0 into 7 and sort the keys.
class Bridge : public QObject {
    Q_OBJECT

public:
    Bridge(Dispatcher& dispatcher, QObject* parent);

    /// Answers with `replied` under the same id, once the command has run.
    Q_INVOKABLE void invoke(int id, const QString& command, const QString& arguments);
    /// May be called from any thread.
    void send_event(const QString& name, const QString& payload);

    /// The page's answers to the event `close-requested`: it is asking the person, or it says whether the window may
    /// close.
    Q_INVOKABLE void holdClose();
    Q_INVOKABLE void answerClose(bool may_close);

signals:
    void replied(int id, bool ok, const QString& text);
    void event(const QString& name, const QString& payload);
    void close_held();
    void close_answered(bool may_close);

private:
    Dispatcher& dispatcher_;
};

}  // namespace talvoran::shell
