#pragma once

#include <QObject>
#include <QString>

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace talvoran {
class Dispatcher;
}

namespace talvoran::shell {

/// What the page sees of the program, through the web channel. Arguments and replies travel as JSON text, because the
/// channel's own JSON would turn 7.0 into 7 and sort the keys. A list of records travels in rows form, its keys once,
/// marked by `rows_mark`: half the text of its objects to convert, to pass on and to read.
class Bridge : public QObject {
    Q_OBJECT

public:
    Bridge(Dispatcher& dispatcher, QObject* parent);

    /// Answers with `replied` under the same id, once the command has run. A long list comes in parts, so that the
    /// page hears it without holding a frame: `reply_part` brings one, the page asks for the next with `nextPart`
    /// once it has read it, and `replied` brings the last.
    Q_INVOKABLE void invoke(int id, const QString& command, const QString& arguments);
    /// As `invoke`, for a list of records of which the page reads only the fields that `fields` names, separated by
    /// commas: the records cross with those alone.
    Q_INVOKABLE void invokeReading(int id, const QString& command, const QString& arguments, const QString& fields);
    /// As `invoke`, for a record of which the page draws first all but the members that `later` names, separated by
    /// commas: the others come first as a part, and those named as the reply once the page asks with `nextPart`.
    Q_INVOKABLE void invokeLater(int id, const QString& command, const QString& arguments, const QString& later);
    Q_INVOKABLE void nextPart(int id);
    /// May be called from any thread.
    void send_event(const QString& name, const QString& payload);

    /// The page's answers to the event `close-requested`: it is asking the person, or it says whether the window may
    /// close.
    Q_INVOKABLE void holdClose();
    Q_INVOKABLE void answerClose(bool may_close);

signals:
    /// `text` is the reply, or of an error `{"error": text, "refusal": {kind, fields}}`.
    void replied(int id, bool ok, const QString& text);
    void reply_part(int id, const QString& part);
    void event(const QString& name, const QString& payload);
    void close_held();
    void close_answered(bool may_close);

private:
    struct Pending {
        bool ok = false;
        std::deque<QString> parts;
        /// Parts still being converted after the first.
        bool coming = false;
        /// Parts that may be sent as they come: the page asked for them, or they are the first.
        int asked = 0;
    };
    /// Runs the command and sends its reply, `later` members of a record after the rest.
    void dispatch(int id, const QString& command, const QString& arguments, const QString& fields,
                  std::vector<std::string> later);
    /// On the window's thread: the next part of the reply, or the reply itself; false once the reply is whole.
    bool send_next(int id);
    /// From the command's thread: parts of a reply, or the reply, to be sent from the window's after those before.
    /// `coming` says that more parts follow; `at_once` is how many parts go before the page asks for the next.
    void post(int id, std::deque<QString> parts, bool ok, bool coming, int at_once = 0);
    /// A reply or a part as the page reads it: one in rows form is marked by `rows_mark` before it.
    static QString text_of(std::string_view text, bool rows);
    /// `[` run `]`, with the rows form's keys first where they are given.
    static QString array_of(std::string_view run, std::string_view keys, bool rows);
    /// No JSON text begins with it.
    static constexpr char16_t rows_mark = u'#';

    Dispatcher& dispatcher_;
    std::map<int, Pending> pending_;
};

}  // namespace talvoran::shell
