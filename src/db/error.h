#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/failure.h"

namespace talvoran {

/// Leads every failure of the client's side, so that the page knows a lost connection by it.
inline constexpr std::string_view client_failure = "chyba spojení s databází: ";

/// Said in Czech, as it ends the command's refusal: the row is mostly one that another workstation deleted meanwhile.
inline constexpr std::string_view row_not_found = "záznam už v databázi není (mezitím jej mohl smazat jiný uživatel)";
/// A save of a record that this station opened as stored, which is gone: whole, as the page shows it, and nothing
/// was written, so that the record stays deleted.
inline constexpr std::string_view deleted_elsewhere = "Záznam mezitím smazala jiná stanice; nic se neuložilo.";
/// A send of a record to an outside service, which another workstation deleted meanwhile.
inline constexpr std::string_view deleted_before_sending = "Záznam mezitím smazala jiná stanice; nic se neodeslalo.";
/// A file of a record (a batch's, an invoice's) that another workstation deleted meanwhile.
inline constexpr std::string_view deleted_before_file =
    "Záznam mezitím smazala jiná stanice; žádný soubor se nezapsal.";
/// A print of a record that another workstation deleted meanwhile.
inline constexpr std::string_view deleted_before_printing = "Záznam mezitím smazala jiná stanice; nic se nevytisklo.";
/// A check of what a record stores (a certificate, a connection's settings), which another workstation deleted.
inline constexpr std::string_view deleted_before_check = "Záznam mezitím smazala jiná stanice; nic se neověřilo.";
/// Records to be made from one (a corrective batch from its documents, an invoice from its batches) that another
/// workstation deleted meanwhile.
inline constexpr std::string_view deleted_before_making = "Záznam mezitím smazala jiná stanice; nic se nevytvořilo.";
/// A delete of a record that is gone already.
inline constexpr std::string_view deleted_before = "Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.";
/// The same of the row that a written one belongs to (a patient's, for a visit), which the server names by its key.
inline constexpr std::string_view parent_row_not_found =
    "záznam, ke kterému se ukládá, už v databázi není (mezitím jej mohl smazat jiný uživatel)";

/// Said where the row is there, but another patient's than the one the save is for: nothing was written to it.
inline constexpr std::string_view another_patients_row = "patří jinému pacientovi, proto se nic neuložilo";
/// The same of a delete: the other patient's row stays.
inline constexpr std::string_view another_patients_row_kept = "patří jinému pacientovi, proto se nic nesmazalo";
/// The same of a print: nothing of the other patient's reached the printer.
inline constexpr std::string_view another_patients_row_unprinted = "patří jinému pacientovi, proto se nic nevytisklo";

class DbError : public Failure {
public:
    /// What kind of cause outside the statement itself an error number tells, so that a refusal can say it in Czech.
    enum class Cause {
        /// Another connection holds the rows or tables, past the wait.
        held_elsewhere,
        /// The server could not read or write a file of its own: a temporary file, a table's, a full disk.
        server_file,
        server_memory,
        /// The server's administrator or another program ended the statement.
        interrupted,
        access_denied,
        too_many_connections,
        connection_lost,
        other,
    };
    static Cause cause_of(unsigned code);

    /// `code` is the server's or the client's error number, 0 for a failure found on this side. `told` marks a text
    /// that says its cause in Czech already: that another workstation holds the record, or what value was refused.
    explicit DbError(const std::string& text, unsigned code = 0, bool told = false)
        : Failure(text, kind_of(code)), code_(code), told_(told) {}
    /// As a statement got it: `words` as the program first says them ("error returned from database: …"), `message`
    /// the server's or the client's own, and `text` what the failure says, which is `words` where nothing more is said.
    DbError(const std::string& text, unsigned code, std::string words, std::string message)
        : Failure(text, kind_of(code)),
          code_(code),
          told_(false),
          words_(std::move(words)),
          message_(std::move(message)) {}
    /// A connection that broke off or was never made, by its number, so that the page knows it without its words.
    static bool cuts_connection(unsigned code);
    /// A connect that the program itself found would fail, its cause said in Czech: `cause` alone as the connect
    /// screen shows it, and `more` after it in the text.
    static DbError told_at_connect(unsigned code, std::string_view cause, std::string_view more) {
        DbError error(fmt::format("{}{}; {}", client_failure, cause, more), code);
        error.cause_at_connect_ = std::string(cause);
        return error;
    }

    /// The same cause, with `lead` (a command's description) said before it.
    DbError led_by(std::string_view lead) const {
        DbError led(std::string(lead) + what(), *this);
        led.lead_ = std::string(lead) + lead_;
        return led;
    }
    /// The same cause, said in Czech: `said` follows the lead that it had.
    DbError told_as(std::string_view said, Refusal refusal) const {
        DbError told(lead_ + std::string(said), *this, std::move(refusal));
        told.told_ = true;
        return told;
    }
    DbError told_as(const Detailed& said, Refusal refusal) const {
        refusal.detail = said.detail;
        return told_as(std::string_view(said.text), std::move(refusal));
    }

    unsigned code() const { return code_; }
    /// The server's or the client's words, for a detail or a cause told apart; the text where there are none.
    std::string server_words() const { return words_.empty() ? what() : words_; }
    /// The server's own message, without its number: what names a column or a key.
    const std::string& server_message() const { return message_; }
    /// What descriptions put before the cause.
    const std::string& lead() const { return lead_; }
    /// The Czech clause of `told_at_connect`, empty for any other.
    const std::string& cause_at_connect() const { return cause_at_connect_; }
    /// A lock wait past the server's limit or a deadlock: another workstation works with the rows right now.
    bool is_held_elsewhere() const { return cause_of(code_) == Cause::held_elsewhere; }
    bool told_held_elsewhere() const { return told_ && (code_ == 0 || is_held_elsewhere()); }
    bool told_in_czech() const { return told_; }
    bool is_duplicate_key() const;
    bool is_missing_table_or_column() const;
    bool is_connection_lost() const;
    /// The statement waited for a lock that another connection holds, and gave up; its transaction stays.
    bool is_lock_wait_timeout() const;
    /// The client could not connect to the server's address.
    bool found_no_server() const;
    /// The server has rolled the whole transaction back, not just the statement.
    bool ended_transaction() const;

private:
    static Refusal kind_of(unsigned code) {
        return {.kind = cuts_connection(code) ? RefusalKind::no_connection : RefusalKind::other};
    }
    DbError(const std::string& text, const DbError& cause)
        : Failure(text, cause.shared_refusal()),
          code_(cause.code_),
          told_(cause.told_),
          words_(cause.words_),
          message_(cause.message_),
          lead_(cause.lead_),
          cause_at_connect_(cause.cause_at_connect_) {}
    DbError(const std::string& text, const DbError& cause, Refusal refusal)
        : Failure(text, std::move(refusal)),
          code_(cause.code_),
          told_(cause.told_),
          words_(cause.words_),
          message_(cause.message_),
          lead_(cause.lead_),
          cause_at_connect_(cause.cause_at_connect_) {}

    unsigned code_;
    bool told_;
    std::string words_;
    std::string message_;
    std::string lead_;
    std::string cause_at_connect_;
};

/// What a statement that lost the server leaves of its command's write.
enum class WriteLeft {
    /// The statement read, outside any write.
    nothing,
    /// The transaction was not committed, and the server undoes it.
    undone,
    /// A write outside a transaction, or its commit, whose outcome the server did not tell.
    unknown,
};

/// A full disk of the server, or a server that stopped answering in the middle of a write, said in Czech with
/// `not_done` (a clause of the sentences above) and the server's words as the detail; none for any other cause.
std::optional<DbError> server_trouble(const DbError& cause, std::string_view not_done, WriteLeft write);

/// What a command refused so did not do: the clause of one of the sentences above after „; “, „nic se neuložilo.“
constexpr std::string_view not_done_in(std::string_view sentence) {
    const auto clause = sentence.find("; ");
    return clause == std::string_view::npos ? sentence : sentence.substr(clause + 2);
}
/// Said in place of what was not done where the command had already asked an outside service: its request went out,
/// and asked again it may go out twice.
inline constexpr std::string_view sent_not_stored =
    "požadavek už odešel, ale jeho výsledek se neuložil. Než jej pošlete znovu, ověřte stav záznamu.";
/// The refusal of a command whose record another workstation holds right now, with `not_done` from `not_done_in`, or
/// `sent_not_stored`; the server's words follow as the detail.
Detailed held_elsewhere(std::string_view not_done, std::string_view server_words);

/// A new record of a patient, a bundle or a workplace that another workstation deleted meanwhile: nothing was written.
inline constexpr std::string_view patient_deleted_elsewhere =
    "Pacienta mezitím smazala jiná stanice; nic se neuložilo.";
inline constexpr std::string_view bundle_deleted_elsewhere =
    "Soubor výkonů mezitím smazala jiná stanice; nic se neuložilo.";
inline constexpr std::string_view visit_deleted_elsewhere = "Návštěvu mezitím smazala jiná stanice; nic se neuložilo.";
inline constexpr std::string_view workplace_deleted_elsewhere =
    "Pracoviště mezitím smazala jiná stanice; nic se neuložilo.";
/// A check of a certificate that a workplace deleted meanwhile stored.
inline constexpr std::string_view workplace_deleted_before_check =
    "Pracoviště mezitím smazala jiná stanice; nic se neověřilo.";

}  // namespace talvoran
